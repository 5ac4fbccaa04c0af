#include "online/ClientInviteLobby.h"

#include "core/SK_MainMenuManager.h"
#include "online/DeepLinkHandler.h"
#include "platform/net/Client.h"
#include "platform/engine/Engine.h"
#include "platform/net/Network.h"

namespace Orvanta {
namespace {

DeepLinkHandler* Handler() {
    return engine::Engine::FindFirst<DeepLinkHandler>() ? &DeepLinkHandler::Instance() : nullptr;
}

} // namespace

ClientInviteLobby::ClientInviteLobby() { net::Network::Client().AddCallbackTarget(*this); }
ClientInviteLobby::~ClientInviteLobby() { net::Network::Client().RemoveCallbackTarget(*this); }

bool ClientInviteLobby::IsConnected() const { return net::Network::Client().IsConnected(); }

bool ClientInviteLobby::CanJoinRoom() const { return SK_MainMenuManager::Instance() && !net::Network::Client().InRoom(); }

void ClientInviteLobby::SetNickName(const std::string& nickName) { net::Network::Client().SetNickName(nickName); }

void ClientInviteLobby::ConnectUsingSettings() { (void)net::Network::Client().Connect(); }

void ClientInviteLobby::JoinLobby() { (void)net::Network::Client().JoinLobby(); }

void ClientInviteLobby::SelectMode(bool online) {
    if (auto* menu = SK_MainMenuManager::Instance()) menu->SelectMode(online);
}

void ClientInviteLobby::OpenMPMenu() {
    if (auto* menu = SK_MainMenuManager::Instance()) menu->OpenMPMenu();
}

void ClientInviteLobby::JoinToRoom(const std::string& roomName) {
    (void)net::Network::Client().JoinRoom(roomName, _password);
    _password.clear();
}

void ClientInviteLobby::OnMasterReached() {
    if (auto* handler = Handler()) handler->OnConnectedToMaster();
}

void ClientInviteLobby::OnLobbyJoined() {
    if (auto* handler = Handler()) handler->OnJoinedLobby();
}

void ClientInviteLobby::OnRoomJoinFailed(const net::ServiceError& error) {
    if (auto* handler = Handler()) handler->OnJoinRoomFailed(error.message);
}

} // namespace Orvanta
