/*
 * Refreshes one finished player's line from its car every frame; the nickname and points come from
 * the helpers the live score line uses too, but here the points are the car's subtotal.
 */
#include "online/SK_UI_NetworkPlayerEndScore.h"

#include "core/SK_PlayerManager.h"
#include "online/NetworkPlayerLines.h"
#include "platform/engine/GameObject.h"

using online::NetworkPlayerLines;

void SK_UI_NetworkPlayerEndScore::OnFrame() {
    const SK_PlayerManager* car = player.Get();
    if (!car) {
        gameObject().SetActive(false);
        return;
    }
    if (playerName) playerName->SetText(NetworkPlayerLines::OwnerNickname(*car));
    if (playerScore) playerScore->SetText(NetworkPlayerLines::Points(car->SubTotalPoints()));
    NetworkPlayerLines::Place(*this, *car, playerPlace.Get());
}
