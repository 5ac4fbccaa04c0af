/*
 * Answers client requests without a service: whatever needs the network fails at once with a log
 * line, while player properties and level loading work on this machine. Refuse is the shared exit
 * for connection, lobby and room requests, and its constant false becomes their result. A caller
 * therefore learns of the failure from the return value and has no callback to wait for.
 */
#include "platform/net/OfflineClient.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkView.h"

#include <fmt/format.h>

namespace net {

// The actor number keeps its default of -1, the value for a player outside a room.
OfflineClient::OfflineClient() { _localPlayer.isLocal = true; }

bool OfflineClient::Refuse(std::string_view request) const {
    engine::Log::Warning(fmt::format("{}: this build plays offline; there is no multiplayer service", request));
    return false;
}

bool OfflineClient::Connect() { return Refuse("Connect"); }
bool OfflineClient::JoinLobby() { return Refuse("JoinLobby"); }
bool OfflineClient::LeaveLobby() { return Refuse("LeaveLobby"); }
bool OfflineClient::CreateRoom(const std::string&, const RoomOptions&) { return Refuse("CreateRoom"); }
bool OfflineClient::JoinRoom(const std::string&, const std::string&) { return Refuse("JoinRoom"); }
bool OfflineClient::JoinRandomOrCreateRoom(const Properties&, const std::string&, const RoomOptions&) {
    return Refuse("JoinRandomOrCreateRoom");
}
bool OfflineClient::LeaveRoom(bool) { return Refuse("LeaveRoom"); }
bool OfflineClient::SetRoomProperties(const Properties&) { return Refuse("SetRoomProperties"); }
bool OfflineClient::SetRoomOpen(bool) { return Refuse("SetRoomOpen"); }
bool OfflineClient::SetRoomVisible(bool) { return Refuse("SetRoomVisible"); }

bool OfflineClient::SetLocalPlayerProperties(const Properties& changed) {
    for (const auto& [key, value] : changed) {
        // A null value deletes its key: {a: 1, b: null} sets a and removes b. Keys not named stay
        // as they are.
        if (std::holds_alternative<std::nullptr_t>(value)) _localPlayer.customProperties.erase(key);
        else _localPlayer.customProperties.insert_or_assign(key, value);
    }
    return true;
}

void OfflineClient::LoadLevel(int buildIndex) {
    // Tested before Engine::Get(), so a call made with no engine ends in a log line.
    if (!engine::Engine::Exists()) {
        engine::Log::Error(fmt::format("LoadLevel({}): no engine is running", buildIndex));
        return;
    }
    engine::Engine::Get().LoadScene(buildIndex);
}

engine::GameObject* OfflineClient::Instantiate(const std::string& resourcePath, engine::Vector3, engine::Quaternion,
                                               std::uint8_t) {
    // Callers must be ready for null here, as no object is created locally in its place.
    engine::Log::Error(fmt::format("Networked object \"{}\" not created: there is no room offline", resourcePath));
    return nullptr;
}

bool OfflineClient::SendRemoteCall(const NetworkView& view, std::string_view name, RemoteCallTarget, bool,
                                   std::vector<Value>) {
    engine::Log::Warning(fmt::format("Remote call \"{}\" on view {} not sent: there is no room offline", name,
                                     view.viewId()));
    return false;
}

} // namespace net
