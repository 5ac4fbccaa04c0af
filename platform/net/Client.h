#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/net/ClientCallbacks.h"
#include "platform/net/ClientState.h"
#include "platform/net/ConnectionSettings.h"
#include "platform/net/Player.h"
#include "platform/net/Room.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace net {

class NetworkView;

// Who receives a remote call.
enum class RemoteCallTarget {
    All, // every client in the room, the sender included
    Others, // every client but the sender
    MasterClient,
};

// The game's side of the realtime multiplayer service. Requests that the service answers later return
// false when they are refused at once (the reason is logged) and report their outcome through the
// callbacks; every callback arrives on the main thread. The concrete client (offline, loopback, UDP)
// decides how the service is reached. Main thread only.
class Client {
public:
    virtual ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // ---- state
    virtual ClientState State() const = 0;
    // A connection to the service exists (it may still be busy, e.g. joining a room).
    virtual bool IsConnected() const = 0;
    // Connected and able to take a request now.
    virtual bool IsConnectedAndReady() const = 0;
    virtual bool InLobby() const = 0;
    virtual bool InRoom() const = 0;
    virtual bool IsMasterClient() const = 0;
    // Null outside a room.
    virtual const Room* CurrentRoom() const = 0;
    virtual const Player& LocalPlayer() const = 0;
    // The room's players by actor number, the local one included; empty outside a room.
    virtual std::vector<Player> Players() const = 0;
    virtual const Player* FindPlayer(int actorNumber) const = 0;
    // Round trip to the service, milliseconds; 0 when not connected.
    virtual int PingMilliseconds() const = 0;
    // Players on the whole service, as last reported; 0 when unknown.
    virtual int CountOfPlayers() const = 0;

    // ---- connection
    [[nodiscard]] virtual bool Connect() = 0; // with Settings()
    virtual void Disconnect() = 0;

    // ---- lobby and rooms
    virtual bool JoinLobby() = 0;
    virtual bool LeaveLobby() = 0;
    virtual bool CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    // A private room's password goes with the request; the service checks it.
    virtual bool JoinRoom(const std::string& name, const std::string& password = {}) = 0;
    // Joins an open room whose properties include `expected`, or creates `name` with `options`.
    virtual bool JoinRandomOrCreateRoom(const Properties& expected, const std::string& name,
                                        const RoomOptions& options) = 0;
    // becomeInactive keeps the player's place (and objects) for a return.
    virtual bool LeaveRoom(bool becomeInactive) = 0;
    virtual bool SetRoomProperties(const Properties& changed) = 0;
    virtual bool SetRoomOpen(bool open) = 0;
    virtual bool SetRoomVisible(bool visible) = 0;

    // ---- the local player
    virtual void SetNickName(const std::string& nickName) = 0;
    // Merged into the local player's properties (a null value removes the key) and sent when in a room.
    virtual bool SetLocalPlayerProperties(const Properties& changed) = 0;

    // ---- scenes: loads a level by build index; with automaticallySyncScene the room's other clients
    // follow the master client's level.
    virtual void LoadLevel(int buildIndex) = 0;

    // ---- networked objects and remote calls
    // Creates the template at `resourcePath` on every client of the room, owned by this one. Null (logged)
    // when it cannot be made.
    [[nodiscard]] virtual engine::GameObject* Instantiate(const std::string& resourcePath, engine::Vector3 position,
                                                          engine::Quaternion rotation, std::uint8_t group = 0) = 0;
    // buffered keeps the call in the room so that later joiners receive it too.
    virtual bool SendRemoteCall(const NetworkView& view, std::string_view name, RemoteCallTarget target,
                                bool buffered, std::vector<Value> args) = 0;

    // ---- the master client removes another player from the room (the service obeys only the master).
    virtual bool KickPlayer(int /*actorNumber*/) { return false; }

    // ---- delivery: reads the service and raises the callbacks; the frame loop calls it (NetworkPump).
    virtual void Service() {}
    // Holds incoming room events (calls, states) until resumed; a level load holds them by itself.
    virtual void PauseMessageQueue(bool /*paused*/) {}

    // ---- settings shared by every kind of client
    ConnectionSettings& Settings() { return _settings; }
    const ConnectionSettings& Settings() const { return _settings; }
    int sendRate() const { return _sendRate; } // messages per second
    void SetSendRate(int perSecond) { _sendRate = perSecond > 0 ? perSecond : 1; }
    int serializationRate() const { return _serializationRate; } // state ticks per second
    void SetSerializationRate(int perSecond) { _serializationRate = perSecond > 0 ? perSecond : 1; }
    bool automaticallySyncScene() const { return _automaticallySyncScene; }
    void SetAutomaticallySyncScene(bool sync) { _automaticallySyncScene = sync; }

    // ---- callback targets: adding one twice or removing one never added does nothing.
    void AddCallbackTarget(ClientCallbacks& target);
    void RemoveCallbackTarget(ClientCallbacks& target);
    bool HasCallbackTarget(const ClientCallbacks& target) const;
    std::size_t CallbackTargetCount() const { return _targets.size(); }

protected:
    Client() = default;
    // Calls every target registered now; a target removed (or destroyed) by an earlier one is skipped,
    // one added during the dispatch waits for the next.
    void Dispatch(const std::function<void(ClientCallbacks&)>& call);

private:
    friend class Network;
    ConnectionSettings _settings;
    int _sendRate = 50;
    int _serializationRate = 50;
    bool _automaticallySyncScene = false;
    struct Target {
        ClientCallbacks* callbacks; // not owned; it leaves the list when destroyed
        unsigned long long registration; // tells a re-registration apart during a dispatch
    };
    std::vector<Target> _targets;
    unsigned long long _nextRegistration = 1;
};

} // namespace net
