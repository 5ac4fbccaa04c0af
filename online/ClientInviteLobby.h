#pragma once
#include "online/InviteLobby.h"
#include "platform/net/ClientCallbacks.h"

#include <string>

namespace Orvanta {

// The invite's way into a room through the main menu and its lobby manager, connecting with the game's
// multiplayer client first; it hands the client's connection, lobby and failed-join callbacks to the
// deep-link handler.
class ClientInviteLobby final : public InviteLobby, public net::ClientCallbacks {
public:
    ClientInviteLobby();
    ~ClientInviteLobby() override;

    bool IsConnected() const override;
    bool CanJoinRoom() const override;
    void SetNickName(const std::string& nickName) override;
    void ConnectUsingSettings() override;
    void JoinLobby() override;
    void SelectMode(bool online) override;
    void OpenMPMenu() override;
    void SetJoinPassword(const std::string& password) override;
    void JoinToRoom(const std::string& roomName) override;

    void OnMasterReached() override;
    void OnLobbyJoined() override;
    void OnRoomJoinFailed(const net::ServiceError& error) override;
};

} // namespace Orvanta
