#include "online/ClientInviteLobby.h"

#include "core/SK_MainMenuManager.h"
#include "online/DeepLinkHandler.h"
#include "online/SK_PhotonLobbyManager.h"
#include "online/SelectPlayModeScreen.h"
#include "platform/net/Client.h"
#include "platform/engine/Engine.h"
#include "platform/net/Network.h"
#include "platform/ui/InputField.h"

namespace Orvanta {
namespace {

DeepLinkHandler* Handler() {
    return engine::Engine::FindFirst<DeepLinkHandler>() ? &DeepLinkHandler::Instance() : nullptr;
}

} // namespace

ClientInviteLobby::ClientInviteLobby() { net::Network::Client().AddCallbackTarget(*this); }
ClientInviteLobby::~ClientInviteLobby() { net::Network::Client().RemoveCallbackTarget(*this); }

bool ClientInviteLobby::IsConnected() const { return net::Network::Client().IsConnected(); }

// The lobby manager comes up with the online screen, which the join opens first.
bool ClientInviteLobby::CanJoinRoom() const { return SK_MainMenuManager::Instance() && !net::Network::Client().InRoom(); }

void ClientInviteLobby::SetNickName(const std::string& nickName) { net::Network::Client().SetNickName(nickName); }

void ClientInviteLobby::ConnectUsingSettings() { (void)net::Network::Client().Connect(); }

void ClientInviteLobby::JoinLobby() { (void)net::Network::Client().JoinLobby(); }

void ClientInviteLobby::SelectMode(bool online) {
    if (auto* menu = SK_MainMenuManager::Instance()) menu->SelectMode(online);
}

void ClientInviteLobby::OpenMPMenu() {
    if (auto* menu = SK_MainMenuManager::Instance()) menu->OpenMPMenu();
    // The online screen opens on its play-mode choice; the invite goes on to the lobby screen behind it,
    // which brings up the lobby manager, as a chosen mode does.
    if (auto* choice = engine::Engine::FindFirst<SelectPlayModeScreen>()) {
        choice->gameObject().SetActive(false);
        if (engine::GameObject* lobby = choice->_multiplayerScreen.Get()) lobby->SetActive(true);
    }
}

// The lobby's password field is what the joined-room check compares, so the invite's password goes there.
void ClientInviteLobby::SetJoinPassword(const std::string& password) {
    SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance();
    if (ui::InputField* field = lobby ? lobby->_joinPrivateRoomPasswordInputField.Get() : nullptr)
        field->SetTextWithoutNotify(password);
}

void ClientInviteLobby::JoinToRoom(const std::string& roomName) {
    if (SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance()) lobby->JoinToRoom(roomName);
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
