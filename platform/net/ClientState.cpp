/*
 * Maps connection states and disconnect causes to fixed names that match their enumerators. The
 * returned views point at string literals, so they stay valid for the whole run and need no
 * copying.
 */
#include "platform/net/ClientState.h"

namespace net {

std::string_view ToString(ClientState state) {
    switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::Connecting: return "Connecting";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::JoiningLobby: return "JoiningLobby";
    case ClientState::InLobby: return "InLobby";
    case ClientState::JoiningRoom: return "JoiningRoom";
    case ClientState::InRoom: return "InRoom";
    case ClientState::LeavingRoom: return "LeavingRoom";
    case ClientState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    // Leaving out a default case lets compilers warn when a new state has no name here.
    return "Unknown";
}

std::string_view ToString(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientRequested: return "ClientRequested";
    case DisconnectCause::ServerUnreachable: return "ServerUnreachable";
    case DisconnectCause::ConnectionRefused: return "ConnectionRefused";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::Kicked: return "Kicked";
    case DisconnectCause::AuthenticationRejected: return "AuthenticationRejected";
    case DisconnectCause::ServiceFull: return "ServiceFull";
    case DisconnectCause::ProtocolError: return "ProtocolError";
    }
    // Same fallback as for the states.
    return "Unknown";
}

} // namespace net
