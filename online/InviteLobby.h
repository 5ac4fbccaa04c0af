#pragma once
#include <string>

namespace Orvanta {

// What joining an invite needs of the multiplayer client, the main menu manager and the lobby manager.
class InviteLobby {
public:
    virtual ~InviteLobby() = default;

    virtual bool IsConnected() const = 0;
    // The join path needs the main menu with its lobby manager, and a client outside any room.
    virtual bool CanJoinRoom() const = 0;
    virtual void SetNickName(const std::string& nickName) = 0;
    virtual void ConnectUsingSettings() = 0;
    virtual void JoinLobby() = 0;
    // The main menu: store the online choice, open the online screen.
    virtual void SelectMode(bool online) = 0;
    virtual void OpenMPMenu() = 0;
    // The lobby manager: the private-room password field the joined-room check compares, then the join.
    virtual void SetJoinPassword(const std::string& password) = 0;
    virtual void JoinToRoom(const std::string& roomName) = 0;
};

} // namespace Orvanta
