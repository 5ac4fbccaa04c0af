/*
 * Fills the dialog from the current room when it is enabled, and clears the texts and the click
 * listener when it is disabled. The password helper returns an empty text for a public room and
 * leaves the choice to its callers: the dialog shows a dash, the invite passes the empty text on.
 * A click looks the room up again, since the player can have left it while the dialog was open.
 */
#include "online/RoomDetailsDialog.h"

#include "core/SK_API.h"
#include "online/InviteSharer.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "shell/FirebaseManager.h"


namespace Orvanta {
namespace {

// Includes the null check because both callers dereference CurrentRoom right after it.
bool InRoom() {
    const net::Client& client = net::Network::Client();
    return client.IsConnected() && client.InRoom() && client.CurrentRoom() != nullptr;
}

std::string RoomName(const net::Room& room) { return room.name.empty() ? "N/A" : room.name; }

// The "password" property as text, or empty when the room has none.
std::string Password(const net::Room& room) {
    if (const auto* text = net::FindProperty<std::string>(room.properties, "password")) return *text;
    return {};
}

std::string Nick() {
    const std::string& nick = net::Network::Client().LocalPlayer().nickName;
    return nick.empty() ? "Player" : nick;
}

} // namespace

std::string RoomDetailsDialog::GetUserName() { return SK_API::GetPlayerName(); }

void RoomDetailsDialog::OnEnabled() {
    if (!InRoom()) {
        engine::Log::Error("Room details: not connected to the multiplayer server or not inside a room");
        return;
    }
    const net::Room& room = *net::Network::Client().CurrentRoom();
    if (_roomNameText) _roomNameText->SetText(RoomName(room));
    if (_roomPlayersCountText) _roomPlayersCountText->SetText(std::to_string(room.playerCount));
    const std::string password = Password(room);
    if (_roomPasswordText) _roomPasswordText->SetText(password.empty() ? "-" : password);
    // The listener captures a bare this, so OnDisabled has to remove it; left in place, it would
    // also make one click share twice after the next enabling.
    if (_inviteToRoomButton)
        _clickListener = static_cast<int>(_inviteToRoomButton->onClick.AddListener([this] { OnInviteButtonClicked(); }));
}

void RoomDetailsDialog::OnDisabled() {
    for (const auto& text : {_roomNameText, _roomPlayersCountText, _roomPasswordText})
        if (text) text->SetText("");
    // Zero means that no listener was added, as when OnEnabled returned early outside a room.
    if (_inviteToRoomButton && _clickListener != 0) _inviteToRoomButton->onClick.RemoveListener(_clickListener);
    _clickListener = 0;
}

void RoomDetailsDialog::OnInviteButtonClicked() {
    if (!InRoom()) {
        engine::Log::Error("Cannot invite — not connected or not in a room.");
        return;
    }
    const net::Room& room = *net::Network::Client().CurrentRoom();
    // Analytics is optional: without it the invite is still shared.
    if (FirebaseManager* analytics = FirebaseManager::Instance.Get())
        analytics->LogEvent("InviteButtonClicked", "PlayersCount", std::to_string(room.playerCount));
    // The sharer logs the room and the player, never the password.
    (void)InviteSharer::Share(RoomName(room), Password(room), Nick());
}

} // namespace Orvanta
