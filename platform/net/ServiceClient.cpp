/*
 * Runs one client's side of a session with the room service, with _state as the gate for nearly
 * every step. A request checks _state, writes a message and, if it needs an answer, moves to a
 * waiting state such as JoiningRoom; the answer arrives later through Service, which has to be
 * called regularly. Service polls the transport, passes messages to Handle and HandleRoomEvent,
 * and these update the room, the player table and the callbacks. Remote calls and states that
 * arrive while a level loads or the queue is paused wait in _held, in arrival order.
 */
#include "platform/net/ServiceClient.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/net/Wire.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <chrono>

namespace net {
namespace {

// A null value is the wire's way to delete a key, so it is never stored. Merging {a: null, c: 3}
// into {a: 1, b: 2} leaves {b: 2, c: 3}, and keys that are not mentioned keep their values.
void Merge(Properties& into, const Properties& changed) {
    for (const auto& [key, value] : changed) {
        if (std::holds_alternative<std::nullptr_t>(value)) into.erase(key);
        else into.insert_or_assign(key, value);
    }
}

// Shared by CreateRoom and JoinRandomOrCreateRoom so both write the options in the same sequence.
// The sequence is part of the message format: a field added or moved here must change in the
// service's reader too.
WireWriter& AddOptions(WireWriter& out, const RoomOptions& options) {
    return out.Add(options.maxPlayers)
        .Add(options.isOpen)
        .Add(options.isVisible)
        .AddProperties(options.customProperties)
        .AddStrings(options.lobbyListedProperties)
        .Add(options.cleanupOnLeave);
}

constexpr double kPingIntervalSeconds = 1.0;

} // namespace

ServiceClient::ServiceClient(std::unique_ptr<ClientTransport> transport, Clock clock)
    : _transport(std::move(transport)), _clock(std::move(clock)) {
    _local.isLocal = true;
}

// Builds a client over ENet from "HOST:PORT" without connecting; the caller still has to call
// Connect. Bad text comes back as a failed Result that quotes the input.
Result<std::unique_ptr<ServiceClient>> ServiceClient::ForAddress(const std::string& hostAndPort) {
    using R = Result<std::unique_ptr<ServiceClient>>;
    // The last colon splits the text, so a host that contains colons keeps them: "[::1]:5055"
    // gives host "[::1]" and port 5055. A colon in first place means an empty host and is refused.
    const auto colon = hostAndPort.rfind(':');
    if (colon == std::string::npos || colon == 0) return R::Fail("\"" + hostAndPort + "\" is not HOST:PORT");
    unsigned port = 0;
    const char* first = hostAndPort.data() + colon + 1;
    const char* last = hostAndPort.data() + hostAndPort.size();
    auto [end, ec] = std::from_chars(first, last, port);
    // The number must use up the whole tail, so "host:50x" fails on end != last and "host:" fails
    // on ec. 70000 parses as an unsigned but is over 65535, and must be stopped before the cast to
    // 16 bits below would wrap it to 4464.
    if (ec != std::errc() || end != last || port == 0 || port > 65535)
        return R::Fail("\"" + hostAndPort + "\" has no port from 1 to 65535");
    // The clock counts seconds from this moment on a steady source, so a change of the system time
    // cannot disturb ping or state timing. It never goes negative, which lets -1 in _pingSentAt
    // mean that no ping is out.
    const auto start = std::chrono::steady_clock::now();
    auto client = std::make_unique<ServiceClient>(std::make_unique<EnetClientTransport>(), [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    client->Settings().host = hostAndPort.substr(0, colon);
    client->Settings().port = static_cast<std::uint16_t>(port);
    return R::Ok(std::move(client));
}

// Ends the connection at the transport without going through OnTransportDisconnected, so no
// OnRoomLeft or OnDisconnected callback is dispatched from here.
ServiceClient::~ServiceClient() {
    if (_state != ClientState::Disconnected) _transport->Disconnect();
}

// Always returns false, so a request can log its reason and fail in one return statement. Nothing
// is sent and _state does not change.
bool ServiceClient::Refuse(std::string_view request, std::string_view why) const {
    engine::Log::Warning(fmt::format("{} refused: {} (state {})", request, why, ToString(_state)));
    return false;
}

void ServiceClient::Send(const WireWriter& message, Channel channel) {
    const auto bytes = message.Bytes();
    _transport->Send(channel, bytes);
}

// True from the service's welcome until the disconnect begins, including the waiting states for a
// lobby or room. The time between the transport connecting and the welcome does not count yet.
bool ServiceClient::IsConnected() const {
    return _state != ClientState::Disconnected && _state != ClientState::Connecting &&
           _state != ClientState::Disconnecting;
}

bool ServiceClient::OnMasterServer() const {
    // A lobby join on its way does not hold up a room request: the service takes them in order.
    return _state == ClientState::ConnectedToMaster || _state == ClientState::JoiningLobby ||
           _state == ClientState::InLobby;
}

// Narrower than IsConnected: the waiting states JoiningLobby, JoiningRoom and LeavingRoom are left
// out, because an answer is still due in them.
bool ServiceClient::IsConnectedAndReady() const {
    return _state == ClientState::ConnectedToMaster || _state == ClientState::InLobby || _state == ClientState::InRoom;
}

// The local player is kept apart from _players, so it is slotted in here to keep the list in actor
// order. With local actor 2 and others 1 and 3, it goes in just before 3; if no other actor is
// higher, it is appended after the loop.
std::vector<Player> ServiceClient::Players() const {
    std::vector<Player> players;
    if (!InRoom()) return players;
    bool localAdded = false;
    for (const auto& [actor, player] : _players) {
        if (!localAdded && actor > _local.actorNumber) {
            players.push_back(_local);
            localAdded = true;
        }
        players.push_back(player);
    }
    if (!localAdded) players.push_back(_local);
    return players;
}

// The pointer leads into this client's own tables, so it does not outlive the player's entry. Code
// that runs callbacks takes a copy of the player first for that reason.
const Player* ServiceClient::FindPlayer(int actorNumber) const {
    if (!InRoom()) return nullptr;
    if (actorNumber == _local.actorNumber) return &_local;
    auto it = _players.find(actorNumber);
    return it == _players.end() ? nullptr : &it->second;
}

// The transport's own round trip wins when it has one; otherwise the time measured by the Ping and
// Pong messages is given. Without a connection the answer is 0.
int ServiceClient::PingMilliseconds() const {
    if (!IsConnected()) return 0;
    const int measured = _transport->RoundTripMilliseconds();
    return measured > 0 ? measured : _pingMilliseconds;
}

// ---- connection

bool ServiceClient::Connect() {
    // A disconnect still under way also blocks a new connect: the state returns to Disconnected
    // once Service has polled the transport's event.
    if (_state != ClientState::Disconnected) return Refuse("Connect", "already connected or connecting");
    if (!_transport->Connect(Settings().host, Settings().port)) return Refuse("Connect", "the service cannot be reached");
    // Connecting lasts past the transport's own handshake until the service's Welcome arrives. The
    // two flags are cleared here because OnTransportDisconnected uses them to work out the cause.
    _state = ClientState::Connecting;
    _disconnectRequested = false;
    _welcomed = false;
    return true;
}

// Starts the disconnect and leaves the room data in place. The reset and the callbacks follow when
// Service polls the Disconnected event, so Service must go on being called afterwards.
void ServiceClient::Disconnect() {
    if (_state == ClientState::Disconnected || _state == ClientState::Disconnecting) return;
    _disconnectRequested = true;
    _state = ClientState::Disconnecting;
    _transport->Disconnect();
}

void ServiceClient::OnTransportDisconnected(bool timedOut) {
    // The tests run from most to least specific. A requested disconnect wins over everything, a
    // loss before the welcome means the service was never reached, and after a welcome a timeout
    // is told apart from a connection closed by the other end.
    DisconnectCause cause = DisconnectCause::ServerTimeout;
    if (_disconnectRequested) cause = DisconnectCause::ClientRequested;
    else if (!_welcomed) cause = DisconnectCause::ServerUnreachable;
    else if (!timedOut) cause = DisconnectCause::ConnectionRefused;
    // Read before ResetRoom empties _room, otherwise OnRoomLeft would never be sent. The state and
    // tables are settled before the callbacks, so these see a client that is already disconnected,
    // and OnRoomLeft comes before OnDisconnected.
    const bool wasInRoom = _room.has_value();
    _state = ClientState::Disconnected;
    ResetRoom();
    _held.clear();
    if (wasInRoom) Dispatch([](ClientCallbacks& c) { c.OnRoomLeft(); });
    Dispatch([cause](ClientCallbacks& c) { c.OnDisconnected(cause); });
}

// Clears what belongs to one room and keeps the nickname and the player's other properties for the
// next one. "pNr" goes because the service gives it for a room. _held is not touched, so callers
// that drop the room clear it themselves.
void ServiceClient::ResetRoom() {
    _room.reset();
    _players.clear();
    _roomLevel = -1;
    _local.actorNumber = -1;
    _local.isMasterClient = false;
    _local.customProperties.erase("pNr");
}

// ---- lobby and rooms

bool ServiceClient::JoinLobby() {
    if (_state != ClientState::ConnectedToMaster) return Refuse("JoinLobby", "not on the master server");
    _state = ClientState::JoiningLobby;
    Send(WireWriter(Op::JoinLobby));
    return true;
}

bool ServiceClient::LeaveLobby() {
    if (_state != ClientState::InLobby) return Refuse("LeaveLobby", "not in the lobby");
    // The state changes without waiting for the answer, so a room list already on its way is
    // ignored by Handle. OnLobbyLeft is dispatched when the service's LobbyLeft arrives.
    _state = ClientState::ConnectedToMaster;
    Send(WireWriter(Op::LeaveLobby));
    return true;
}

bool ServiceClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!OnMasterServer())
        return Refuse("CreateRoom", "not on the master server");
    WireWriter out(Op::CreateRoom);
    out.Add(name);
    AddOptions(out, options);
    Send(out);
    // JoiningRoom makes OnMasterServer false, so a second room request is refused until this one
    // is answered. RoomJoined or RequestFailed moves the state on.
    _state = ClientState::JoiningRoom;
    _creating = true;
    return true;
}

bool ServiceClient::JoinRoom(const std::string& name, const std::string& password) {
    if (!OnMasterServer())
        return Refuse("JoinRoom", "not on the master server");
    Send(WireWriter(Op::JoinRoom).Add(name).Add(password));
    _state = ClientState::JoiningRoom;
    _creating = false;
    return true;
}

bool ServiceClient::JoinRandomOrCreateRoom(const Properties& expected, const std::string& name,
                                           const RoomOptions& options) {
    if (!OnMasterServer())
        return Refuse("JoinRandomOrCreateRoom", "not on the master server");
    WireWriter out(Op::JoinRandomOrCreate);
    out.AddProperties(expected).Add(name);
    AddOptions(out, options);
    Send(out);
    _state = ClientState::JoiningRoom;
    _creating = true; // told apart on arrival: a new room has this client alone
    return true;
}

bool ServiceClient::LeaveRoom(bool /*becomeInactive*/) {
    if (!InRoom()) return Refuse("LeaveRoom", "not in a room");
    _state = ClientState::LeavingRoom;
    Send(WireWriter(Op::LeaveRoom));
    return true;
}

// The local copy stays as it is until a RoomProperties message arrives and is merged in
// HandleRoomEvent, so reading a property right after this call still gives the old value.
bool ServiceClient::SetRoomProperties(const Properties& changed) {
    if (!IsMasterClient()) return Refuse("SetRoomProperties", "not the master client");
    Send(WireWriter(Op::SetRoomProperties).AddProperties(changed));
    return true;
}

bool ServiceClient::SetRoomOpen(bool open) {
    if (!IsMasterClient()) return Refuse("SetRoomOpen", "not the master client");
    // Unlike room properties, the flag is changed locally at once. The message carries both flags
    // together, so the other one is sent with its current value, and updating first lets both be
    // read from _room.
    _room->isOpen = open;
    Send(WireWriter(Op::SetRoomFlags).Add(_room->isOpen).Add(_room->isVisible));
    return true;
}

bool ServiceClient::SetRoomVisible(bool visible) {
    if (!IsMasterClient()) return Refuse("SetRoomVisible", "not the master client");
    _room->isVisible = visible;
    Send(WireWriter(Op::SetRoomFlags).Add(_room->isOpen).Add(_room->isVisible));
    return true;
}

bool ServiceClient::KickPlayer(int actorNumber) {
    if (!IsMasterClient()) return Refuse("KickPlayer", "not the master client");
    Send(WireWriter(Op::Kick).AddInt(actorNumber));
    return true;
}

void ServiceClient::SetNickName(const std::string& nickName) {
    _local.nickName = nickName;
    if (IsConnected() && IsValidName(nickName)) Send(WireWriter(Op::SetNickName).Add(nickName));
}

// Changes are merged locally at once and may be made before connecting: they are then kept, and
// Handle sends the whole table when the welcome arrives. A null value deletes its key here and
// travels on as a deletion.
bool ServiceClient::SetLocalPlayerProperties(const Properties& changed) {
    Properties mine = changed;
    mine.erase("pNr"); // the service gives it
    Merge(_local.customProperties, mine);
    // Only the changed keys travel, so nothing stale overwrites what the service keeps.
    if (IsConnected() && !mine.empty()) Send(WireWriter(Op::SetPlayerProperties).AddProperties(mine));
    return true;
}

// ---- levels

bool ServiceClient::LevelLoading() const {
    if (_loadingLevel < 0) return false;
    if (!engine::Engine::Exists()) return false;
    return engine::Engine::Get().GetActiveScene().buildIndex() != _loadingLevel;
}

void ServiceClient::LoadLocally(int buildIndex) {
    if (!engine::Engine::Exists()) {
        engine::Log::Error(fmt::format("LoadLevel({}): no engine is running", buildIndex));
        return;
    }
    if (buildIndex < 0 || buildIndex >= engine::Engine::Get().SceneCountInBuild()) {
        engine::Log::Warning(fmt::format("LoadLevel({}): no such scene in the build", buildIndex));
        return;
    }
    // Set before the load starts, so LevelLoading is true at once and room events begin to queue.
    // The checks above return first, so a refused index leaves the earlier value alone.
    _loadingLevel = buildIndex;
    if (InRoom()) engine::Log::Info(fmt::format("Loading the room's level {}", buildIndex));
    engine::Engine::Get().LoadScene(buildIndex);
}

// The master client also tells the service, which is how followers get their LevelChanged. Any
// other client loads the scene for itself and leaves the room's level as it was.
void ServiceClient::LoadLevel(int buildIndex) {
    if (InRoom() && IsMasterClient() && buildIndex >= 0) {
        _roomLevel = buildIndex;
        Send(WireWriter(Op::LoadLevel).AddInt(buildIndex));
    }
    LoadLocally(buildIndex);
}

// ---- objects

engine::GameObject* ServiceClient::Instantiate(const std::string& resourcePath, engine::Vector3 position,
                                               engine::Quaternion rotation, std::uint8_t) {
    if (!InRoom() || !engine::Engine::Exists()) {
        (void)Refuse("Instantiate", "not in a room");
        return nullptr;
    }
    // Keeps the id inside this actor's block. Actor 3 may use 3001 to 3999; with 999 objects made,
    // the next id would be 4000, which lies in the block of actor 4.
    if (_objectsMade + 1 >= RoomService::kViewIdsPerActor) {
        (void)Refuse("Instantiate", "this player has no view ids left");
        return nullptr;
    }
    engine::GameObject* object = engine::Engine::Get().Instantiate(resourcePath, position, rotation);
    NetworkView* view = object ? object->GetComponent<NetworkView>() : nullptr;
    if (!view) {
        engine::Log::Error(fmt::format("Networked object \"{}\" not created: it has no network view", resourcePath));
        if (object) engine::Engine::Destroy(object);
        return nullptr;
    }
    // The number is used up even if SetViewId fails below, so an id that was tried is not tried
    // again by the next object.
    const int viewId = _local.actorNumber * RoomService::kViewIdsPerActor + ++_objectsMade;
    view->SetOwnerActor(_local.actorNumber);
    if (!view->SetViewId(viewId)) {
        engine::Engine::Destroy(object);
        return nullptr;
    }
    // Announced last, when the local object exists and has its id. The call uses view 0, target
    // code 1 (others, as in SendRemoteCall) and is buffered, so players who join later receive it
    // too. The four arguments must keep the order and types that BuildPeerObject reads.
    WireWriter out(Op::RemoteCall);
    out.AddInt(0).Add(std::string(kInstantiateCall)).Add(std::uint8_t{1}).Add(true);
    out.Add(Value{resourcePath}).Add(Value{position}).Add(Value{rotation}).Add(Value{std::int32_t{viewId}});
    Send(out);
    return object;
}

// The receiving end of Instantiate. The arguments come from another player, so type, pose, id,
// path and view are checked in turn, and a failure leaves no object behind.
void ServiceClient::BuildPeerObject(int sender, const std::vector<Value>& args) {
    // With any count but four all the pointers stay null, so the single test below covers a wrong
    // count as well as a wrong type.
    const auto* path = args.size() == 4 ? std::get_if<std::string>(&args[0]) : nullptr;
    const auto* position = args.size() == 4 ? std::get_if<engine::Vector3>(&args[1]) : nullptr;
    const auto* rotation = args.size() == 4 ? std::get_if<engine::Quaternion>(&args[2]) : nullptr;
    const auto* viewId = args.size() == 4 ? std::get_if<std::int32_t>(&args[3]) : nullptr;
    if (!path || !position || !rotation || !viewId) {
        _rejects.Warn(sender, "object", fmt::format("Networked object from player {} ignored: bad arguments", sender));
        return;
    }
    const engine::Vector3 p = *position;
    const engine::Quaternion q = *rotation;
    // An all-zero rotation has length 0 and cannot be normalised, so lengths outside 0.5 to 1.5
    // are refused. Small drift is accepted and removed by normalized() below.
    const float norm = std::sqrt(engine::Quaternion::Dot(q, q));
    const bool poseOk = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::abs(p.x) < 1e5f &&
                        std::abs(p.y) < 1e5f && std::abs(p.z) < 1e5f && std::isfinite(norm) && norm > 0.5f &&
                        norm < 1.5f;
    // The id must lie in the sender's own block: 3007 from player 3 gives 3007 / 1000 = 3 and
    // remainder 7 and passes. 4007 from player 3 fails the division and 3000 fails the remainder,
    // as Instantiate numbers from 1.
    if (!poseOk || *viewId / RoomService::kViewIdsPerActor != sender || *viewId % RoomService::kViewIdsPerActor == 0) {
        _rejects.Warn(sender, "object pose", fmt::format("Networked object from player {} ignored: its view id or "
                                                         "pose is out of range", sender));
        return;
    }
    if (NetworkView::Find(*viewId)) return; // made already
    // With no admitPeerObject set, every peer object is refused, so the game has to install it
    // before others' objects can appear. The logged path is cut to 80 characters because its
    // length is up to the sender.
    if (!admitPeerObject || !admitPeerObject(sender, *path)) {
        _rejects.Warn(sender, "object path",
                      fmt::format("Networked object from player {} not made: \"{}\" is not one it may create", sender,
                                  path->substr(0, 80)));
        return;
    }
    if (!engine::Engine::Exists()) return;
    engine::GameObject* object = engine::Engine::Get().Instantiate(*path, p, q.normalized());
    NetworkView* view = object ? object->GetComponent<NetworkView>() : nullptr;
    if (!view) {
        if (object) engine::Engine::Destroy(object);
        return;
    }
    view->SetOwnerActor(sender);
    if (!view->SetViewId(*viewId)) engine::Engine::Destroy(object);
}

void ServiceClient::RemoveObjectsOf(int actor) {
    for (NetworkView* view : NetworkView::All())
        if (view->ownerActor() == actor) engine::Engine::Destroy(&view->gameObject());
}

bool ServiceClient::SendRemoteCall(const NetworkView& view, std::string_view name, RemoteCallTarget target,
                                   bool buffered, std::vector<Value> args) {
    if (!InRoom()) return Refuse("SendRemoteCall", "not in a room");
    // These codes are the wire values for the targets, so they must not be renumbered on one side
    // alone. Instantiate writes its code 1 directly.
    const std::uint8_t targetCode = target == RemoteCallTarget::All ? 0 : target == RemoteCallTarget::Others ? 1 : 2;
    WireWriter out(Op::RemoteCall);
    out.AddInt(view.viewId()).Add(std::string(name)).Add(targetCode).Add(buffered);
    for (const auto& arg : args) out.Add(arg);
    Send(out);
    // The local run happens here, without a round trip, for All and for MasterClient when this
    // client is the master. It comes after the send, so any calls made by the invoked method go
    // out behind this one.
    const bool runsHere = target == RemoteCallTarget::All || (target == RemoteCallTarget::MasterClient && IsMasterClient());
    if (runsHere) {
        MessageInfo info{_local.actorNumber, _clock(), view.viewId()};
        (void)view.ReceiveRemoteCall(name, args, info);
    }
    return true;
}

void ServiceClient::SendStates() {
    const double now = _clock();
    if (now < _nextStateTick) return;
    // Counted from now rather than from the missed tick, so a long frame is followed by one round
    // of states, not a burst. At a rate of 10 the next round is due 0.1 seconds later at the
    // earliest.
    _nextStateTick = now + 1.0 / serializationRate();
    if (!InRoom()) return;
    for (NetworkView* view : NetworkView::All()) {
        // Goes out for active objects this client owns that are set to unreliable sync. A lost
        // state is not sent again; a later round replaces it.
        if (view->synchronization != SyncMode::Unreliable || !view->IsMine() || !view->gameObject().activeInHierarchy())
            continue;
        StateStream stream = StateStream::ForWriting();
        view->SerializeState(stream, MessageInfo{_local.actorNumber, now, view->viewId()});
        _transport->Send(Channel::Unreliable, StateMessageBytes(view->viewId(), stream));
    }
}

// ---- delivery

void ServiceClient::DropMalformed(std::string_view why) {
    ++_malformed;
    _rejects.Warn(0, "service", fmt::format("Dropped a malformed message from the room service: {}", why));
}

// The order matters: new messages first, then held events, then a late level sync, then ping and
// states. Callbacks run inside this call, so they may change the state between any two steps.
void ServiceClient::Service() {
    for (auto& event : _transport->Poll()) {
        switch (event.kind) {
        case ClientTransport::Event::Kind::Connected:
            // The transport is up but the state stays Connecting; the service's answer to this
            // Hello is what moves it on. The nickname goes along, so a name set before connecting
            // needs no message of its own.
            Send(WireWriter(Op::Hello).Add(Settings().appVersion).Add(_local.nickName));
            break;
        case ClientTransport::Event::Kind::Disconnected:
            if (_state != ClientState::Disconnected) OnTransportDisconnected(event.timedOut);
            break;
        case ClientTransport::Event::Kind::Received: {
            if (IsStateIn(event.bytes)) {
                // A non-empty queue also sends new events to the back, even when nothing blocks
                // any more; otherwise they would overtake older ones. Past 10000 entries further
                // events are dropped, which bounds memory while a level loads.
                if (_paused || LevelLoading() || !_held.empty()) {
                    if (_held.size() < 10000) _held.push_back(std::move(event.bytes));
                } else {
                    DeliverState(event.bytes);
                }
                break;
            }
            auto parsed = WireReader::Parse(event.bytes);
            if (!parsed) {
                DropMalformed(parsed.error());
                break;
            }
            const Op op = parsed->op();
            // Of the parsed messages, only remote calls wait, since they act on scene objects.
            // Joins, leaves, property changes and level changes are handled at once, and a
            // LevelChanged may itself start the load that makes later calls wait.
            const bool roomEvent = op == Op::RemoteCallIn;
            if (roomEvent && (_paused || LevelLoading() || !_held.empty())) {
                if (_held.size() < 10000) _held.push_back(std::move(event.bytes));
                break;
            }
            Handle(parsed.value());
            break;
        }
        }
        // The room and the queue have been reset by now, so the rest of this batch belongs to a
        // finished session and is skipped.
        if (_state == ClientState::Disconnected) break;
    }
    if (!LevelLoading()) _loadingLevel = -1;
    // Held room events go out once the level is in and the queue runs.
    while (!_held.empty() && !_paused && !LevelLoading()) {
        // Taken out of the queue before it is handled, since handling can run game code that
        // pauses the queue, starts a level or leaves. The loop tests those conditions again before
        // the next event.
        auto bytes = std::move(_held.front());
        _held.pop_front();
        if (IsStateIn(bytes)) {
            DeliverState(bytes);
            continue;
        }
        auto parsed = WireReader::Parse(bytes);
        if (parsed) Handle(parsed.value());
    }
    // A client that turns scene sync on in a room whose level it has not loaded loads it now.
    const bool autoSync = automaticallySyncScene();
    if (autoSync && !_lastAutoSync && InRoom() && !IsMasterClient() && _roomLevel >= 0 && engine::Engine::Exists() &&
        engine::Engine::Get().GetActiveScene().buildIndex() != _roomLevel)
        LoadLocally(_roomLevel);
    // Remembers the setting so that the load above happens on the change from off to on, not on
    // every call.
    _lastAutoSync = autoSync;
    if (IsConnected()) {
        const double now = _clock();
        // One ping is out at a time, so the send time needs no table of tokens. The next is due a
        // second after the answer, not after the send.
        if (now >= _nextPing && _pingSentAt < 0) {
            _pingSentAt = now;
            Send(WireWriter(Op::Ping).AddInt(++_pingToken));
        }
        SendStates();
    }
}

// Handles what concerns the connection, lobby and entering or leaving a room; anything else goes
// to HandleRoomEvent. Messages are checked before they change the session, and answers that no
// longer fit the state are ignored or dropped.
void ServiceClient::Handle(WireReader& in) {
    switch (in.op()) {
    case Op::VoiceJoined:
    case Op::VoiceRefused:
    case Op::VoiceLeft:
    case Op::VoiceIn:
    case Op::VoiceMemberLeft:
        // The reader is passed on with its fields unread; without a handler, voice messages are
        // ignored.
        if (_voiceHandler) _voiceHandler(in);
        return;
    case Op::Welcome: {
        const int count = in.Int();
        if (!in.ok() || _state != ClientState::Connecting) return DropMalformed("unexpected welcome");
        _welcomed = true;
        _countOfPlayers = count;
        _state = ClientState::ConnectedToMaster;
        // Properties set while offline have not been sent yet, so the whole table goes now, before
        // OnMasterReached lets game code make requests.
        if (!_local.customProperties.empty()) Send(WireWriter(Op::SetPlayerProperties).AddProperties(_local.customProperties));
        Dispatch([](ClientCallbacks& c) { c.OnMasterReached(); });
        return;
    }
    case Op::Stats: {
        const int count = in.Int();
        if (!in.ok()) return DropMalformed("bad counts");
        _countOfPlayers = count;
        return;
    }
    case Op::Pong: {
        (void)in.Int();
        if (_pingSentAt >= 0) {
            const double now = _clock();
            // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0426 seconds gives
            // 42.6 + 0.5 = 43.1, stored as 43.
            _pingMilliseconds = static_cast<int>((now - _pingSentAt) * 1000.0 + 0.5);
            _pingSentAt = -1;
            _nextPing = now + kPingIntervalSeconds;
        }
        return;
    }
    case Op::LobbyJoined:
        // A room may be requested while the lobby join is still on its way. The state is then
        // JoiningRoom, and going to InLobby here would make the later RoomJoined be ignored.
        if (_state != ClientState::JoiningLobby) return;
        _state = ClientState::InLobby;
        Dispatch([](ClientCallbacks& c) { c.OnLobbyJoined(); });
        return;
    case Op::LobbyLeft:
        Dispatch([](ClientCallbacks& c) { c.OnLobbyLeft(); });
        return;
    case Op::RoomList: {
        const int count = in.Int();
        if (!in.ok() || count < 0 || count > WireLimits::kMaxRoomsInList) return DropMalformed("bad room list");
        std::vector<RoomInfo> rooms;
        for (int i = 0; i < count && in.ok(); ++i) {
            RoomInfo info;
            info.name = in.Name();
            info.playerCount = in.Int();
            info.maxPlayers = in.Int();
            info.isOpen = in.Bool();
            info.isVisible = in.Bool();
            info.removed = in.Bool();
            info.listedProperties = in.PropertiesTable();
            // Failing the reader rejects the whole list through the check after the loop, so
            // callbacks never see part of one.
            if (info.playerCount < 0 || info.maxPlayers < 0 || info.maxPlayers > WireLimits::kMaxPlayersPerRoom)
                in.Fail();
            rooms.push_back(std::move(info));
        }
        if (!in.ok() || !in.AtEnd()) return DropMalformed("bad room list");
        if (_state != ClientState::InLobby) return; // a list for a lobby already left
        Dispatch([&rooms](ClientCallbacks& c) { c.OnRoomListChanged(rooms); });
        return;
    }
    case Op::RequestFailed: {
        const Op request = static_cast<Op>(in.Byte());
        const int code = in.Int();
        std::string message = in.String();
        if (!in.ok()) return DropMalformed("bad failure");
        ServiceError error{code, std::move(message)};
        const bool roomRequest = request == Op::CreateRoom || request == Op::JoinRoom || request == Op::JoinRandomOrCreate;
        // A failed room request returns the client to the master server. JoinRandomOrCreate
        // reports through OnRoomCreateFailed, as creating is its last resort. Failures of other
        // requests are logged and leave the state alone.
        if (roomRequest && _state == ClientState::JoiningRoom) {
            _state = ClientState::ConnectedToMaster; // the service took this client out of the lobby
            if (request == Op::CreateRoom) Dispatch([&](ClientCallbacks& c) { c.OnRoomCreateFailed(error); });
            else if (request == Op::JoinRoom) Dispatch([&](ClientCallbacks& c) { c.OnRoomJoinFailed(error); });
            else Dispatch([&](ClientCallbacks& c) { c.OnRoomCreateFailed(error); });
        } else {
            engine::Log::Warning(fmt::format("The room service refused a request: {} ({})", error.message, error.code));
        }
        return;
    }
    // Everything is read into locals and checked before any member changes, so a bad message
    // leaves the client as it was. The player count includes this client, hence at least 1, and
    // its own entry must be present.
    case Op::RoomJoined: {
        Room room;
        room.name = in.Name();
        room.maxPlayers = in.Int();
        room.isOpen = in.Bool();
        room.isVisible = in.Bool();
        room.masterClientActor = in.Int();
        const int own = in.Int();
        const int level = in.Int();
        room.properties = in.PropertiesTable();
        room.lobbyListedProperties = in.Strings(WireLimits::kMaxListedKeys);
        const int count = in.Int();
        if (!in.ok() || count < 1 || count > WireLimits::kMaxPlayersPerRoom) return DropMalformed("bad room");
        std::map<int, Player> players;
        for (int i = 0; i < count && in.ok(); ++i) {
            Player p;
            p.actorNumber = in.Int();
            p.nickName = in.String();
            p.customProperties = in.PropertiesTable();
            p.isMasterClient = p.actorNumber == room.masterClientActor;
            p.isLocal = p.actorNumber == own;
            players.insert_or_assign(p.actorNumber, std::move(p));
        }
        if (!in.ok() || !in.AtEnd() || !players.contains(own)) return DropMalformed("bad room");
        if (_state != ClientState::JoiningRoom) return;
        room.playerCount = static_cast<int>(players.size());
        _local.actorNumber = own;
        _local.isMasterClient = own == room.masterClientActor;
        // The service's table replaces the local one, which also brings in whatever the service
        // has set, such as "pNr".
        _local.customProperties = players.at(own).customProperties;
        // From here _players holds the others only, which is why playerCount is worked out as its
        // size plus one later on: three others make four.
        players.erase(own);
        _players = std::move(players);
        _room = std::move(room);
        _roomLevel = level;
        _state = ClientState::InRoom;
        engine::Log::Info(fmt::format("Joined room \"{}\" as player {} of {} (its level {})", _room->name, own,
                                      _room->playerCount, level));
        // Tells a new room from a joined one after JoinRandomOrCreate: being the master and alone
        // means it was created. OnRoomCreated then comes before OnRoomJoined.
        if (_creating && _local.isMasterClient && _room->playerCount == 1)
            Dispatch([](ClientCallbacks& c) { c.OnRoomCreated(); });
        _creating = false;
        // Following the master's level starts at once, so the room's cached calls and objects that come
        // right behind this wait for that level instead of landing in the scene being left.
        if (automaticallySyncScene() && !_local.isMasterClient && _roomLevel >= 0 && engine::Engine::Exists() &&
            engine::Engine::Get().GetActiveScene().buildIndex() != _roomLevel) {
            LoadLocally(_roomLevel);
            // Marks the sync as done, so Service does not start the same load a second time at the
            // end of this call.
            _lastAutoSync = true;
        }
        Dispatch([](ClientCallbacks& c) { c.OnRoomJoined(); });
        return;
    }
    case Op::Kicked:
        // Only the notice is given here; the room is still set while the callback runs, and
        // RoomLeft does the reset.
        if (!_room) return;
        Dispatch([](ClientCallbacks& c) { c.OnKickedFromRoom(); });
        return;
    case Op::RoomLeft:
        if (!_room) return;
        ResetRoom();
        // Calls and states still held belong to the room just left and would otherwise be
        // delivered in the next one.
        _held.clear();
        _state = ClientState::ConnectedToMaster;
        Dispatch([](ClientCallbacks& c) { c.OnRoomLeft(); });
        // Back on the master server, as after a connect.
        if (_state == ClientState::ConnectedToMaster) Dispatch([](ClientCallbacks& c) { c.OnMasterReached(); });
        return;
    default:
        if (!HandleRoomEvent(in)) DropMalformed(fmt::format("bad or unknown message {}", static_cast<int>(in.op())));
    }
}

// Looks at the first byte alone, so a state can be recognised and queued without building a
// WireReader. An empty message is not a state.
bool ServiceClient::IsStateIn(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes[0] == static_cast<std::uint8_t>(Op::StateIn);
}

void ServiceClient::DeliverState(std::span<const std::uint8_t> bytes) {
    // Read straight from the bytes: a state is the most frequent message and its values are read once.
    const auto header = bytes.size() <= WireLimits::kMaxMessageBytes ? ReadStateHeader(bytes) : std::nullopt;
    if (!header) return DropMalformed("bad state");
    auto stream = StateStream::FromBytes(bytes.subspan(header->valuesAt));
    if (!stream) return DropMalformed(stream.error());
    if (stream->Count() > WireLimits::kMaxStateValues) return DropMalformed("bad state");
    NetworkView* view = NetworkView::Find(header->viewId);
    // A view that is not here is normal, for example when its object was not made, so it is passed
    // over without a warning. States for this client's own views are ignored, since their values
    // come from here.
    if (!view || view->IsMine()) return;
    view->SerializeState(stream.value(), MessageInfo{header->senderActor, _clock(), header->viewId});
}

// Returns false only for an unreadable or unknown message, which Handle then counts as malformed.
// A well-formed message that no longer applies, such as one for a player already gone, returns
// true and changes nothing.
bool ServiceClient::HandleRoomEvent(WireReader& in) {
    switch (in.op()) {
    case Op::PlayerJoined: {
        Player p;
        p.actorNumber = in.Int();
        p.nickName = in.String();
        p.customProperties = in.PropertiesTable();
        if (!in.ok() || !in.AtEnd()) return false;
        if (!_room || p.actorNumber == _local.actorNumber) return true;
        p.isMasterClient = p.actorNumber == _room->masterClientActor;
        auto& stored = _players.insert_or_assign(p.actorNumber, std::move(p)).first->second;
        _room->playerCount = static_cast<int>(_players.size()) + 1;
        // The callback gets a copy because game code may leave the room or disconnect inside it,
        // which clears _players and would leave a reference dangling.
        const Player copy = stored;
        Dispatch([&copy](ClientCallbacks& c) { c.OnPlayerJoined(copy); });
        return true;
    }
    case Op::PlayerLeft: {
        const int actor = in.Int();
        if (!in.ok() || !in.AtEnd()) return false;
        auto it = _players.find(actor);
        if (!_room || it == _players.end()) return true;
        const Player gone = it->second;
        _players.erase(it);
        // The player's objects are destroyed and the count is corrected before OnPlayerLeft, so
        // the callback sees the room without that player.
        RemoveObjectsOf(actor);
        _room->playerCount = static_cast<int>(_players.size()) + 1;
        Dispatch([&gone](ClientCallbacks& c) { c.OnPlayerLeft(gone); });
        return true;
    }
    case Op::MasterChanged: {
        const int actor = in.Int();
        if (!in.ok() || !in.AtEnd()) return false;
        if (!_room) return true;
        _room->masterClientActor = actor;
        _local.isMasterClient = actor == _local.actorNumber;
        // Every flag is worked out again, which clears the old master and sets the new one in one
        // pass. If the new master is not a known player, the flags still change but no callback is
        // sent.
        for (auto& [a, p] : _players) p.isMasterClient = a == actor;
        if (const Player* master = FindPlayer(actor)) {
            const Player copy = *master;
            Dispatch([&copy](ClientCallbacks& c) { c.OnMasterChanged(copy); });
        }
        return true;
    }
    case Op::RoomProperties: {
        Properties changed = in.PropertiesTable();
        if (!in.ok() || !in.AtEnd()) return false;
        if (!_room) return true;
        Merge(_room->properties, changed);
        // The callback receives just the changed keys, with null for a deleted one; the merged
        // table is in the room.
        Dispatch([&changed](ClientCallbacks& c) { c.OnRoomPropertiesChanged(changed); });
        return true;
    }
    case Op::PlayerProperties: {
        const int actor = in.Int();
        Properties changed = in.PropertiesTable();
        if (!in.ok() || !in.AtEnd()) return false;
        if (!_room) return true;
        Player* player = actor == _local.actorNumber ? &_local : nullptr;
        if (auto it = _players.find(actor); it != _players.end()) player = &it->second;
        if (!player) return true;
        Merge(player->customProperties, changed);
        const Player copy = *player;
        Dispatch([&](ClientCallbacks& c) { c.OnPlayerPropertiesChanged(copy, changed); });
        return true;
    }
    case Op::LevelChanged: {
        const int level = in.Int();
        if (!in.ok() || !in.AtEnd()) return false;
        if (!_room) return true;
        // Kept even when scene sync is off, so that Service can load this level if sync is turned
        // on later.
        _roomLevel = level;
        if (automaticallySyncScene()) LoadLocally(level);
        return true;
    }
    case Op::RemoteCallIn: {
        const int sender = in.Int();
        const int viewId = in.Int();
        std::string name = in.String();
        std::vector<Value> args = in.Rest(WireLimits::kMaxRemoteCallArgs);
        if (!in.ok()) return false;
        // View 0 belongs to no object and carries the call that creates one. With another view id
        // the same name is treated as an ordinary remote call.
        if (viewId == 0 && name == kInstantiateCall) {
            BuildPeerObject(sender, args);
            return true;
        }
        NetworkView* view = NetworkView::Find(viewId);
        if (!view) {
            _rejects.Warn(sender, "view", fmt::format("Remote call \"{}\" for view {} that is not here", name, viewId));
            return true;
        }
        (void)view->ReceiveRemoteCall(name, args, MessageInfo{sender, _clock(), viewId});
        return true;
    }
    default: return false;
    }
}

} // namespace net
