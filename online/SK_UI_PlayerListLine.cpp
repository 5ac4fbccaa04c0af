/*
 * Holds one room member's identity and ready state, mirrors them into the texts and passes a kick
 * on to the lobby manager.
 */
#include "online/SK_UI_PlayerListLine.h"

#include "online/SK_PhotonLobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

void SK_UI_PlayerListLine::OnEnabled() {
    // Enabling hides the button again, so Register has to come after it for `showKick` to last.
    if (auto* kick = kickButton.Get()) kick->SetActive(false);
}

void SK_UI_PlayerListLine::Register(const std::string& nickName, int actorNumber, bool showKick) {
    _playerName = nickName;
    _actorNumber = actorNumber;
    if (auto* t = PlayerNameText.Get()) t->SetText(nickName);
    // A line registered again for another player must not inherit the previous one's ready state.
    SetPlayerReady(false);
    if (auto* kick = kickButton.Get()) kick->SetActive(showKick);
}

void SK_UI_PlayerListLine::SetPlayerReady(bool ready) {
    _isPlayerReady = ready;
    if (auto* t = PlayerReadyText.Get()) t->SetText(ready ? "Ready" : "Not Ready");
}

void SK_UI_PlayerListLine::KickPlayer() {
    if (_playerName.empty()) return;
    if (SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance()) lobby->KickPlayerPanel(_playerName, _actorNumber);
}
