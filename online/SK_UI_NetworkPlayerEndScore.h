#pragma once
#include "core/SK_UI_NetworkPlayerLine.h"
#include "platform/ui/Text.h"

// The end-of-race line of one network player: place, nickname, banked plus pending points. Hidden at
// once when the player's car is gone. Main thread only.
class SK_UI_NetworkPlayerEndScore final : public SK_UI_NetworkPlayerLine {
public:
    engine::Ref<ui::Text> playerPlace, playerName, playerScore;

protected:
    void OnFrame() override;
};
