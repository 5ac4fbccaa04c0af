#pragma once
#include "core/PlayerVehicle.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

// The on-foot character's link to its match player of the room; nothing in the game's flow adds
// points through it. Main thread only.
class PlayerCharacter : public engine::Script {
public:
    engine::Ref<engine::Component> matchPlayer;

    // A component that is not a match player is refused with a warning.
    void AssignMatchPlayer(engine::Component* player);
    // Adds to the linked match player's DriftingCoins; nothing while none is linked.
    void UpdateDriftingPoints(int points);
};
