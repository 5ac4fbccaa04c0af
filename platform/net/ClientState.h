#pragma once
#include <string>
#include <string_view>

namespace net {

// Where the client stands with the multiplayer service.
enum class ClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    JoiningLobby,
    InLobby,
    JoiningRoom,
    InRoom,
    LeavingRoom,
    Disconnecting,
};
std::string_view ToString(ClientState state);

// Why the connection ended.
enum class DisconnectCause {
    None,
    ClientRequested, // this client asked to disconnect
    ServerUnreachable,
    ConnectionRefused,
    ClientTimeout,
    ServerTimeout,
    Kicked,
    AuthenticationRejected,
    ServiceFull,
    ProtocolError, // the service sent something this client cannot read
};
std::string_view ToString(DisconnectCause cause);

// A request the service refused.
struct ServiceError {
    int code = 0;
    std::string message;
};

} // namespace net
