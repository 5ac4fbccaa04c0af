/*
 * Passes drift points on to a linked match player, through the same MatchPlayerLink interface and
 * lookup that PlayerVehicle uses.
 */
#include "core/PlayerCharacter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void PlayerCharacter::AssignMatchPlayer(engine::Component* player) {
    // Null gets past this test and clears the link.
    if (player && !dynamic_cast<PlayerVehicle::MatchPlayerLink*>(player)) {
        engine::Log::Warning("PlayerCharacter: " + player->gameObject().name() + " is not a match player");
        return;
    }
    matchPlayer = player;
}

void PlayerCharacter::UpdateDriftingPoints(int points) {
    if (PlayerVehicle::MatchPlayerLink* link = PlayerVehicle::LinkOf(matchPlayer))
        link->SetDriftingCoins(link->DriftingCoins() + points);
}
