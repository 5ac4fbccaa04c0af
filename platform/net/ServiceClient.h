#pragma once
#include "platform/net/Client.h"
#include "platform/net/ClientTransport.h"
#include "platform/net/RejectLog.h"

#include <deque>
#include <functional>
#include <map>
#include <span>
#include <memory>
#include <optional>

namespace net {

class WireReader;

// The client of the room service over a transport (loopback in tests, UDP between processes). Requests
// go out at once; replies, lobby and room changes, remote calls and states arrive in Service(), on the
// main thread, which raises the callbacks. While a level loads (or the queue is paused) room events are
// held and delivered once the new scene is active. What the service sends is checked like any outside
// input: a malformed message is dropped and counted.
class ServiceClient final : public Client {
public:
    using Clock = std::function<double()>; // seconds

    ServiceClient(std::unique_ptr<ClientTransport> transport, Clock clock);
    // A client over UDP for "HOST:PORT", on the wall clock; an error for an address it cannot read.
    [[nodiscard]] static Result<std::unique_ptr<ServiceClient>> ForAddress(const std::string& hostAndPort);
    ~ServiceClient() override;

    ClientState State() const override { return _state; }
    bool IsConnected() const override;
    bool IsConnectedAndReady() const override;
    bool InLobby() const override { return _state == ClientState::InLobby; }
    bool InRoom() const override { return _room.has_value() && _state == ClientState::InRoom; }
    bool IsMasterClient() const override { return InRoom() && _room->masterClientActor == _local.actorNumber; }
    const Room* CurrentRoom() const override { return InRoom() ? &*_room : nullptr; }
    const Player& LocalPlayer() const override { return _local; }
    std::vector<Player> Players() const override;
    const Player* FindPlayer(int actorNumber) const override;
    int PingMilliseconds() const override;
    int CountOfPlayers() const override { return _countOfPlayers; }

    [[nodiscard]] bool Connect() override;
    void Disconnect() override;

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
    bool KickPlayer(int actorNumber) override;

    void SetNickName(const std::string& nickName) override;
    bool SetLocalPlayerProperties(const Properties& changed) override;

    void LoadLevel(int buildIndex) override;

    [[nodiscard]] engine::GameObject* Instantiate(const std::string& resourcePath, engine::Vector3 position,
                                                  engine::Quaternion rotation, std::uint8_t group = 0) override;
    bool SendRemoteCall(const NetworkView& view, std::string_view name, RemoteCallTarget target, bool buffered,
                        std::vector<Value> args) override;

    void Service() override;
    void PauseMessageQueue(bool paused) override { _paused = paused; }

    // Networked objects: Instantiate builds the template here, owned by this player, and sends a buffered
    // call to the others (kInstantiateCall on view 0), so a later joiner builds it too; the cache drops it
    // when its player leaves, and every client removes a leaving player's objects. A peer's object is
    // built only when this filter admits its path (unset: none is), with a view id in the sender's range.
    static constexpr const char* kInstantiateCall = "$Instantiate";
    using PeerObjectFilter = std::function<bool(int senderActor, const std::string& resourcePath)>;
    static inline PeerObjectFilter admitPeerObject;

    // Messages from the service that could not be read.
    long long MalformedMessages() const { return _malformed; }
    // The level the room's master last loaded; -1 when none.
    int RoomLevel() const { return _room ? _roomLevel : -1; }

    // Voice rides this client's connection: the service's voice messages go to the handler.
    using VoiceHandler = std::function<void(WireReader& message)>;
    void SetVoiceHandler(VoiceHandler handler) { _voiceHandler = std::move(handler); }
    void SendVoice(const class WireWriter& message, Channel channel) { Send(message, channel); }

private:
    bool Refuse(std::string_view request, std::string_view why) const;
    bool OnMasterServer() const;
    void Send(const class WireWriter& message, Channel channel = Channel::Reliable);
    void Handle(WireReader& in);
    bool HandleRoomEvent(WireReader& in); // false: malformed
    static bool IsStateIn(std::span<const std::uint8_t> bytes);
    void DeliverState(std::span<const std::uint8_t> bytes);
    void OnTransportDisconnected(bool timedOut);
    void ResetRoom();
    void LoadLocally(int buildIndex);
    bool LevelLoading() const;
    void SendStates();
    void DropMalformed(std::string_view why);
    void BuildPeerObject(int sender, const std::vector<Value>& args);
    void RemoveObjectsOf(int actor);

    std::unique_ptr<ClientTransport> _transport;
    Clock _clock;
    ClientState _state = ClientState::Disconnected;
    bool _disconnectRequested = false;
    bool _welcomed = false;
    Player _local;
    std::optional<Room> _room;
    int _roomLevel = -1;
    std::map<int, Player> _players; // remote and local, by actor
    int _countOfPlayers = 0;
    bool _creating = false;
    bool _paused = false;
    int _loadingLevel = -1;
    bool _lastAutoSync = false;
    std::deque<std::vector<std::uint8_t>> _held; // room events waiting for the level
    double _nextStateTick = 0;
    int _pingToken = 0;
    double _pingSentAt = -1;
    int _pingMilliseconds = 0;
    double _nextPing = 0;
    long long _malformed = 0;
    int _objectsMade = 0; // this player's networked objects so far, for their view ids
    RejectLog _rejects;
    VoiceHandler _voiceHandler;
};

} // namespace net
