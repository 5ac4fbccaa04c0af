#pragma once
#include "platform/net/ClientState.h"
#include "platform/net/Player.h"
#include "platform/net/Room.h"
#include "platform/net/Value.h"

#include <vector>

namespace net {

// What the multiplayer client tells the game, on the main thread. Override what you need; every
// callback does nothing by default. Register with Client::AddCallbackTarget (NetworkScript does it while
// enabled); a target that is destroyed leaves the client's list by itself.
class ClientCallbacks {
public:
    // Connection
    virtual void OnMasterReached() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    // Lobby
    virtual void OnLobbyJoined() {}
    virtual void OnLobbyLeft() {}
    virtual void OnRoomListChanged(const std::vector<RoomInfo>& /*rooms*/) {}
    // Matchmaking
    virtual void OnRoomCreated() {}
    virtual void OnRoomCreateFailed(const ServiceError& /*error*/) {}
    virtual void OnRoomJoined() {}
    virtual void OnRoomJoinFailed(const ServiceError& /*error*/) {}
    virtual void OnRandomRoomJoinFailed(const ServiceError& /*error*/) {}
    virtual void OnRoomLeft() {}
    // The master client removed this player; OnRoomLeft follows.
    virtual void OnKickedFromRoom() {}
    // In the room
    virtual void OnPlayerJoined(const Player& /*player*/) {}
    virtual void OnPlayerLeft(const Player& /*player*/) {}
    virtual void OnRoomPropertiesChanged(const Properties& /*changed*/) {}
    virtual void OnPlayerPropertiesChanged(const Player& /*player*/, const Properties& /*changed*/) {}
    virtual void OnMasterChanged(const Player& /*newMaster*/) {}

protected:
    ClientCallbacks() = default;
    ClientCallbacks(const ClientCallbacks&) = default;
    ClientCallbacks& operator=(const ClientCallbacks&) = default;
    virtual ~ClientCallbacks();
};

} // namespace net
