/*
 * Refreshes a player's live score line from its car every frame, and once the car is gone keeps
 * the last texts while a timer runs toward hiding the line.
 */
#include "online/SK_UI_NetworkPlayerScore.h"

#include "core/SK_PlayerManager.h"
#include "online/NetworkPlayerLines.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <string>

using online::NetworkPlayerLines;

void SK_UI_NetworkPlayerScore::OnStarted() {
    if (background) _backgroundColor = background->color();
}

void SK_UI_NetworkPlayerScore::OnFrame() {
    if (const SK_PlayerManager* car = player.Get()) {
        // Each frame with a car restarts the count, so only an unbroken absence of more than 5 s
        // hides the line.
        _timeout = 0.0f;
        // Its owner leaves the room a frame before its car goes: the line goes on naming who left.
        std::string name = NetworkPlayerLines::OwnerNickname(*car);
        if (playerName && !name.empty()) playerName->SetText(name);
        if (playerScore) playerScore->SetText(NetworkPlayerLines::Points(car->totalDriftPoints));
        NetworkPlayerLines::Place(*this, *car, playerPlace.Get());
        return;
    }
    _timeout += engine::Time::deltaTime();
    if (background) background->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    if (_timeout > kLostSeconds) gameObject().SetActive(false);
}
