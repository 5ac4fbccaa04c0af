#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

class SK_PlayerManager;

// Base of the score lines the HUD makes, one per network player: the live line and the end-of-race
// line of the online layer derive from it. The HUD makes a copy of a line template, sets `player` on
// it and never removes it; the line shows that player on its own.
class SK_UI_NetworkPlayerLine : public engine::Script {
public:
    // The player's car scorer; tests false once that car is gone.
    engine::Ref<SK_PlayerManager> player;
};
