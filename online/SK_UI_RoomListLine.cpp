/*
 * Fills one room's line once, then turns a click on its join button into a request to the lobby
 * manager, by way of the password dialog when the room is private.
 */
#include "online/SK_UI_RoomListLine.h"

#include "online/SK_PhotonLobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

void SK_UI_RoomListLine::Initialize(const std::string& name, const std::string& map, const std::string& gameType,
                                    int players, int maxPlayers, bool isPrivate) {
    // A second pass would add another click listener, and one click would then join twice.
    if (_initialized) return;
    _initialized = true;
    _roomName = name;
    _isPrivate = isPrivate;
    if (auto* t = RoomNameText.Get()) t->SetText(name);
    if (auto* t = MapText.Get()) t->SetText(map);
    if (auto* t = GameTypeText.Get()) t->SetText(gameType);
    if (auto* t = PlayersText.Get()) t->SetText(fmt::format("{} / {}", players, maxPlayers));
    if (auto* lock = lockIcon.Get()) lock->SetActive(isPrivate);
    if (auto* join = JoinRoomButton.Get()) {
        // With 3 of 4 players the button works; with 4 of 4 it does not.
        join->SetInteractable(players < maxPlayers);
        // The listener holds a reference it tests on each click, not a bare `this`, because the
        // button may outlive the line.
        join->onClick.AddListener([self = engine::Ref<SK_UI_RoomListLine>(this)] {
            if (auto* line = self.Get()) line->OnJoinClicked();
        });
    }
}

void SK_UI_RoomListLine::OnJoinClicked() {
    SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance();
    if (!lobby || _roomName.empty()) return;
    // The lobby is left only once the join goes out, so a cancelled password dialog keeps the list live.
    if (_isPrivate) lobby->OpenPrivateRoomDialog(_roomName);
    else lobby->JoinToRoom(_roomName);
}

void SK_UI_RoomListLine::OnFrame() {
    if (auto* t = RoomNameText.Get(); t && t->text().empty()) gameObject().SetActive(false);
}
