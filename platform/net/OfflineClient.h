#pragma once
#include "platform/net/Client.h"

namespace net {

// The client of a build without the multiplayer service: never connected, never in a room, and it never
// raises a callback. Requests that need the service are refused with a warning; LoadLevel loads the
// scene locally; the local player's nickname and properties are kept.
class OfflineClient : public Client {
public:
    OfflineClient();

    ClientState State() const override { return ClientState::Disconnected; }
    bool IsConnected() const override { return false; }
    bool IsConnectedAndReady() const override { return false; }
    bool InLobby() const override { return false; }
    bool InRoom() const override { return false; }
    bool IsMasterClient() const override { return false; }
    const Room* CurrentRoom() const override { return nullptr; }
    const Player& LocalPlayer() const override { return _localPlayer; }
    std::vector<Player> Players() const override { return {}; }
    const Player* FindPlayer(int /*actorNumber*/) const override { return nullptr; }
    int PingMilliseconds() const override { return 0; }
    int CountOfPlayers() const override { return 0; }

    [[nodiscard]] bool Connect() override;
    void Disconnect() override {}

    bool JoinLobby() override;
    bool LeaveLobby() override;
    bool CreateRoom(const std::string& name, const RoomOptions& options) override;
    bool JoinRoom(const std::string& name, const std::string& password = {}) override;
    bool JoinRandomOrCreateRoom(const Properties& expected, const std::string& name,
                                const RoomOptions& options) override;
    bool LeaveRoom(bool becomeInactive) override;
    bool SetRoomProperties(const Properties& changed) override;
    bool SetRoomOpen(bool open) override;
    bool SetRoomVisible(bool visible) override;

    void SetNickName(const std::string& nickName) override { _localPlayer.nickName = nickName; }
    bool SetLocalPlayerProperties(const Properties& changed) override;

    void LoadLevel(int buildIndex) override;

    [[nodiscard]] engine::GameObject* Instantiate(const std::string& resourcePath, engine::Vector3 position,
                                                  engine::Quaternion rotation, std::uint8_t group = 0) override;
    bool SendRemoteCall(const NetworkView& view, std::string_view name, RemoteCallTarget target, bool buffered,
                        std::vector<Value> args) override;

private:
    bool Refuse(std::string_view request) const;
    Player _localPlayer;
};

} // namespace net
