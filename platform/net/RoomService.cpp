/*
 * Runs the service side of multiplayer: takes connection events and raw messages, checks them,
 * keeps the peers and rooms, and sends replies and broadcasts through the link. OnReceived relays
 * unreliable states directly and parses the rest for Handle, which reads a request's fields before
 * passing them to the method that carries it out. Admit and Leave tie a peer to a room and untie
 * it; the peer's room fields and the room's member lists must change together there. A peer has to
 * connect, then send hello, before Handle serves its other requests.
 */
#include "platform/net/RoomService.h"

#include "platform/net/ValueCodec.h"

#include <fmt/format.h>

#include <algorithm>

namespace net {
namespace {

// Admit stores the number as a byte among the player's own properties, which is where
// Player::PlayerNumber looks for it.
constexpr const char* kPlayerNumberKey = "pNr";
// Takes effect only when the room is created with the private flag set to true as well.
constexpr const char* kPasswordKey = "password";
constexpr const char* kPrivateKey = "is_private";

// Null marks a deletion: merging {a: 1, b: null} sets a and drops b, and leaves the other keys
// alone. Deleting a key that is not there does nothing.
void Merge(Properties& into, const Properties& changed) {
    for (const auto& [key, value] : changed) {
        if (std::holds_alternative<std::nullptr_t>(value)) into.erase(key);
        else into.insert_or_assign(key, value);
    }
}

} // namespace

RoomService::RoomService(ServerLink& link, Clock clock, LogSink log)
    : _link(link), _clock(std::move(clock)), _log(std::move(log)) {}

void RoomService::Log(const std::string& line) const {
    // The sink may be empty; the service then runs without logging.
    if (_log) _log(line);
}

void RoomService::OnConnected(PeerId peer) {
    // Assigned rather than inserted, so an id that is already in the table starts again from
    // default data.
    _peers[peer] = PeerData{};
    Log(fmt::format("connection {} opened", peer));
}

void RoomService::OnDisconnected(PeerId peer) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    // Runs while the peer's entry still exists, since Leave works on it. The last argument turns
    // off messages to the peer itself, whose connection is gone; the players who stay are still
    // told.
    if (!it->second.room.empty()) Leave(peer, it->second, false, false);
    _voice.RemovePeer(peer);
    _peers.erase(peer);
    Log(fmt::format("connection {} closed", peer));
    // Sent after the erase, when the closed connection is no longer in the table.
    BroadcastStats();
}

void RoomService::OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = _peers.find(peer);
    // A message from a peer without an entry is dropped before it is counted.
    if (it == _peers.end()) return;
    ++_stats.messagesIn;
    // States are most of the traffic: relayed without being decoded or built again.
    if (channel == Channel::Unreliable && !bytes.empty() && bytes[0] == static_cast<std::uint8_t>(Op::State))
        return RelayStateBytes(peer, it->second, bytes);
    auto parsed = WireReader::Parse(bytes);
    if (!parsed) return Malformed(peer, parsed.error());
    WireReader& in = parsed.value();
    // States and voice frames travel unreliably, everything else in order.
    if ((in.op() == Op::State || in.op() == Op::Voice) != (channel == Channel::Unreliable)) return Malformed(peer, "operation on the wrong channel");
    Handle(peer, it->second, in);
}

void RoomService::Malformed(PeerId peer, const std::string& why) {
    // One counter for the whole service, not one per connection. Log lines come at 1, 10, 100,
    // 1000, 2000, 3000 and so on, so the peer named in a line is merely the one that reached that
    // number.
    ++_stats.malformedMessages;
    // Counted always, told only now and then: a broken peer sends the same fault many times a second.
    const long long n = _stats.malformedMessages;
    if (n == 1 || n == 10 || n == 100 || n % 1000 == 0)
        Log(fmt::format("connection {}: dropped a malformed message ({}); {} so far", peer, why, n));
}

// For a request that could be read but not granted. The peer gets an answer that names the
// request, so it can tell which one failed; a malformed message is counted and gets no reply.
void RoomService::Refuse(PeerId peer, Op request, ServiceErrorCode code, const std::string& message) {
    ++_stats.refusedRequests;
    Send(peer, WireWriter(Op::RequestFailed)
                   .Add(static_cast<std::uint8_t>(request))
                   .AddInt(static_cast<int>(code))
                   .Add(message));
}

void RoomService::Send(PeerId peer, const WireWriter& message, Channel channel) {
    // Held in a local so that the span passed on has its bytes behind it for the whole call.
    const auto bytes = message.Bytes();
    SendBytes(peer, bytes, channel);
}

void RoomService::SendBytes(PeerId peer, std::span<const std::uint8_t> bytes, Channel channel) {
    _link.Send(peer, channel, bytes);
}

// Each case reads its fields in wire order and then checks the reader once, before it changes
// state. AtEnd turns away a message with bytes left over, so a request of the wrong shape is
// dropped whole rather than half applied.
void RoomService::Handle(PeerId peer, PeerData& data, WireReader& in) {
    const Op op = in.op();
    if (op == Op::Hello) {
        (void)in.String(); // the client's version; every version meets every other for now
        std::string nick = in.String();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad hello");
        // A second hello leaves the name and the greeting as they were.
        if (data.greeted) return Refuse(peer, op, ServiceErrorCode::InvalidOperation, "already greeted");
        // An unusable name does not fail the hello; the peer is let in under a stock name.
        data.nickName = IsValidName(nick) ? nick : "Player";
        data.greeted = true;
        Send(peer, WireWriter(Op::Welcome).AddInt(PeerCount()));
        BroadcastStats();
        return;
    }
    // Hello is handled above this test, which makes it the one operation Handle accepts from a
    // peer not yet greeted.
    if (!data.greeted) return Malformed(peer, "request before hello");
    switch (op) {
    case Op::JoinLobby:
        if (!in.AtEnd()) return Malformed(peer, "bad lobby join");
        return JoinLobby(peer, data);
    case Op::LeaveLobby:
        if (!in.AtEnd()) return Malformed(peer, "bad lobby leave");
        if (!data.inLobby) return Refuse(peer, op, ServiceErrorCode::InvalidOperation, "not in the lobby");
        data.inLobby = false;
        return Send(peer, WireWriter(Op::LobbyLeft));
    case Op::CreateRoom: {
        std::string name = in.String();
        auto options = ReadOptions(in);
        if (!in.ok() || !options.ok || !in.AtEnd()) return Malformed(peer, "bad room creation");
        return CreateRoom(peer, data, name, options.options, op);
    }
    case Op::JoinRoom: {
        std::string name = in.String();
        std::string password = in.String();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad room join");
        return JoinByName(peer, data, name, password);
    }
    case Op::JoinRandomOrCreate: {
        Properties expected = in.PropertiesTable();
        std::string name = in.String();
        auto options = ReadOptions(in);
        if (!in.ok() || !options.ok || !in.AtEnd()) return Malformed(peer, "bad matchmaking request");
        return JoinRandomOrCreate(peer, data, expected, name, options.options);
    }
    case Op::LeaveRoom:
        if (!in.AtEnd()) return Malformed(peer, "bad room leave");
        if (data.room.empty()) return Refuse(peer, op, ServiceErrorCode::InvalidOperation, "not in a room");
        return Leave(peer, data, false);
    case Op::SetRoomProperties: {
        Properties changed = in.PropertiesTable();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad room properties");
        return SetRoomProperties(peer, data, std::move(changed));
    }
    case Op::SetRoomFlags: {
        const bool open = in.Bool();
        const bool visible = in.Bool();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad room flags");
        return SetRoomFlags(peer, data, open, visible);
    }
    case Op::SetPlayerProperties: {
        Properties changed = in.PropertiesTable();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad player properties");
        return SetPlayerProperties(peer, data, std::move(changed));
    }
    case Op::SetNickName: {
        std::string nick = in.Name();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad nickname");
        // Nothing is sent now. The name goes out with the next RoomJoined or PlayerJoined message
        // that describes this peer.
        data.nickName = std::move(nick);
        return;
    }
    case Op::Kick: {
        const int actor = in.Int();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad kick");
        return Kick(peer, data, actor);
    }
    case Op::RemoteCall: return RemoteCall(peer, data, in);
    case Op::VoiceJoin: return VoiceJoin(peer, data, in);
    case Op::VoiceLeave: return VoiceLeave(peer, true);
    case Op::Voice: return RelayVoice(peer, data, in);
    case Op::LoadLevel: {
        const int level = in.Int();
        // Levels 0 to 1000 are accepted, both ends included; -1 or 1001 counts as malformed.
        if (!in.ok() || !in.AtEnd() || level < 0 || level > 1000) return Malformed(peer, "bad level");
        return LoadLevel(peer, data, level);
    }
    case Op::Ping: {
        const int token = in.Int();
        if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad ping");
        // The token goes back unchanged, so the sender can match the answer to its ping.
        return Send(peer, WireWriter(Op::Pong).AddInt(token));
    }
    // Operations meant for the other direction, such as Pong, end here too when a peer sends them.
    default: return Malformed(peer, fmt::format("unknown operation {}", static_cast<int>(op)));
    }
}

// ---- lobby

WireWriter& RoomService::AddRoomInfo(WireWriter& out, const RoomData& room, bool removed) const {
    // Only properties whose keys the room lists go out. A listed key without a value is skipped:
    // with keys map and mode but only map set, the lobby sees map alone.
    Properties listed;
    for (const auto& key : room.listedKeys) {
        auto it = room.properties.find(key);
        if (it != room.properties.end()) listed.insert_or_assign(key, it->second);
    }
    out.Add(room.name)
        .AddInt(static_cast<int>(room.members.size()))
        .AddInt(room.maxPlayers)
        .Add(room.isOpen)
        .Add(room.isVisible)
        .Add(removed)
        .AddProperties(listed);
    return out;
}

void RoomService::JoinLobby(PeerId peer, PeerData& data) {
    if (!data.room.empty()) return Refuse(peer, Op::JoinLobby, ServiceErrorCode::InvalidOperation, "in a room");
    data.inLobby = true;
    // Has to precede the pages: a client that cleared its list after them would lose the rooms
    // just sent.
    Send(peer, WireWriter(Op::LobbyJoined));
    // The whole list, so a client (which clears its list on joining the lobby) never keeps rooms that
    // went while it was away; in pages, as a long list does not fit one message.
    std::vector<const RoomData*> page;
    std::size_t pageBytes = 0;
    std::size_t listed = 0;
    bool sent = false;
    // Sends what has been gathered and starts an empty page. The page holds pointers into the room
    // table, which is sound because the table does not change during this call.
    const auto sendPage = [&] {
        WireWriter list(Op::RoomList);
        list.AddInt(static_cast<int>(page.size()));
        for (const RoomData* room : page) AddRoomInfo(list, *room, false);
        Send(peer, list);
        page.clear();
        pageBytes = 0;
        sent = true;
    };
    for (const auto& [name, room] : _rooms) {
        if (!IsListed(room)) continue;
        // The count is compared before it grows, so exactly the limit gets through: with a limit
        // of 3, the first three listed rooms see 0, 1 and 2, and the fourth sees 3 and ends the
        // loop. Unlisted rooms were skipped above and use up nothing.
        if (listed++ == static_cast<std::size_t>(WireLimits::kMaxRoomsInList)) break;
        // A room's own one-room message is never smaller than its share of a page.
        WireWriter alone(Op::RoomList);
        alone.AddInt(1);
        const std::size_t bytes = AddRoomInfo(alone, room, false).Bytes().size();
        // If the limit were 1000 and each room took 400, two rooms would make 800 and the third
        // would reach 1200, so the first two go out and the third opens a new page. The empty test
        // keeps a single oversized room from sending a blank page ahead of itself.
        if (!page.empty() && pageBytes + bytes > WireLimits::kMaxMessageBytes) sendPage();
        page.push_back(&room);
        pageBytes += bytes;
    }
    // With no room listed, one empty page is still sent, so the client gets a list either way.
    if (!page.empty() || !sent) sendPage();
    Send(peer, WireWriter(Op::Stats).AddInt(PeerCount()));
}

// Uses the same operation as the full list, with a single entry that updates the room or, with
// removed set, takes it away. The bytes are built once and shared by the peers in the lobby.
void RoomService::SendRoomDelta(const RoomData& room, bool removed) {
    WireWriter delta(Op::RoomList);
    delta.AddInt(1);
    AddRoomInfo(delta, room, removed);
    const auto bytes = delta.Bytes();
    for (const auto& [peer, data] : _peers)
        if (data.inLobby) SendBytes(peer, bytes, Channel::Reliable);
}

void RoomService::BroadcastStats() {
    const auto bytes = WireWriter(Op::Stats).AddInt(PeerCount()).Bytes();
    for (const auto& [peer, data] : _peers)
        if (data.inLobby) SendBytes(peer, bytes, Channel::Reliable);
}

// ---- rooms

RoomService::ParsedOptions RoomService::ReadOptions(WireReader& in) {
    ParsedOptions parsed;
    // The order of these reads is the wire format; moving one would shift the meaning of those
    // after it. The player limit is a single byte, so at most 255 can be asked for, and CreateRoom
    // brings it into range.
    parsed.options.maxPlayers = in.Byte();
    parsed.options.isOpen = in.Bool();
    parsed.options.isVisible = in.Bool();
    parsed.options.customProperties = in.PropertiesTable();
    parsed.options.lobbyListedProperties = in.Strings(WireLimits::kMaxListedKeys);
    parsed.options.cleanupOnLeave = in.Bool();
    parsed.ok = in.ok();
    return parsed;
}

// Admit sets this pointer and Leave clears it. It stays good in between because Leave closes a
// room only once its last member is out.
RoomService::RoomData* RoomService::RoomOf(const PeerData& data) { return data.roomData; }

// Serves plain creation and matchmaking alike; request is the operation the peer really sent, so a
// refusal names that one. The checks come before the room is built, so a refusal leaves nothing
// behind.
void RoomService::CreateRoom(PeerId peer, PeerData& data, const std::string& name, const RoomOptions& options,
                             Op request) {
    if (!data.room.empty()) return Refuse(peer, request, ServiceErrorCode::InvalidOperation, "already in a room");
    if (!IsValidName(name)) return Refuse(peer, request, ServiceErrorCode::InvalidArguments, "invalid room name");
    if (_rooms.contains(name)) return Refuse(peer, request, ServiceErrorCode::RoomNameTaken, "room name taken");
    RoomData room;
    room.name = name;
    // Lets matchmaking tell which of several fitting rooms is the oldest.
    room.createdOrder = ++_roomsCreated;
    // Zero asks for no limit and gets the service's own cap; larger wishes are cut to it. If the
    // cap were 20, both 0 and 50 would give 20, and 4 would stay 4. The fixed target array in
    // BroadcastBytes relies on this.
    room.maxPlayers = options.maxPlayers == 0 ? WireLimits::kMaxPlayersPerRoom
                                              : std::min<int>(options.maxPlayers, WireLimits::kMaxPlayersPerRoom);
    room.isOpen = options.isOpen;
    room.isVisible = options.isVisible;
    room.cleanupOnLeave = options.cleanupOnLeave;
    room.properties = options.customProperties;
    for (const auto& key : options.lobbyListedProperties)
        if (key != kPasswordKey) room.listedKeys.push_back(key); // a secret is never listed
    const bool* isPrivate = FindProperty<bool>(room.properties, kPrivateKey);
    const std::string* password = FindProperty<std::string>(room.properties, kPasswordKey);
    // Both are needed: a password without the flag, or the flag without a password, leaves this
    // field empty, which the join checks read as no password. It is a copy, so later property
    // changes do not reach it.
    if (isPrivate && *isPrivate && password) room.password = *password;
    // From here on only the stored room counts: the local one has been moved from, and Admit keeps
    // a pointer to what it is given.
    auto& stored = _rooms.emplace(name, std::move(room)).first->second;
    Log(fmt::format("room \"{}\" created by connection {}{}", name, peer, stored.password.empty() ? "" : " (private)"));
    Admit(peer, data, stored);
}

int RoomService::FreePlayerNumber(const RoomData& room, const std::unordered_map<PeerId, PeerData>& peers) {
    // Picks the lowest number no member holds: with 0, 1 and 3 in use it gives 2. Numbers freed by
    // leavers are thus handed out again, unlike actor numbers.
    for (int n = 0; n < WireLimits::kMaxPlayersPerRoom; ++n) {
        bool used = false;
        for (const auto& [actor, peer] : room.members) {
            // at() relies on each member having a peer entry; OnDisconnected keeps that true by
            // leaving the room before it erases the peer.
            const auto& props = peers.at(peer).properties;
            if (const auto* p = FindProperty<std::uint8_t>(props, kPlayerNumberKey); p && *p == n) used = true;
        }
        if (!used) return n;
    }
    // Not reached through Admit's callers: they let a peer in only below the room's limit, so one
    // number is free.
    return 0;
}

void RoomService::Admit(PeerId peer, PeerData& data, RoomData& room) {
    // A peer is in the lobby or in a room, not both, so lobby updates stop here.
    data.inLobby = false;
    data.room = room.name;
    data.roomData = &room;
    data.actor = room.nextActor++;
    // Must be set before the messages below, which carry the player's properties to the newcomer
    // and to the others.
    data.properties.insert_or_assign(kPlayerNumberKey, static_cast<std::uint8_t>(FreePlayerNumber(room, _peers)));
    room.members.emplace(data.actor, peer);
    room.memberPeers.push_back(peer); // actor numbers only grow
    // Zero means no master yet, so the first player in takes the role.
    if (room.masterActor == 0) room.masterActor = data.actor;
    _voice.SetGameRoom(peer, room.name);

    WireWriter joined(Op::RoomJoined);
    joined.Add(room.name)
        .AddInt(room.maxPlayers)
        .Add(room.isOpen)
        .Add(room.isVisible)
        .AddInt(room.masterActor)
        .AddInt(data.actor)
        .AddInt(room.level)
        .AddProperties(room.properties)
        .AddStrings(room.listedKeys)
        .AddInt(static_cast<int>(room.members.size()));
    // The newcomer is already a member, so the list includes it; it knows its own entry by the
    // actor number sent above.
    for (const auto& [actor, member] : room.members) {
        const PeerData& m = _peers.at(member);
        joined.AddInt(actor).Add(m.nickName).AddProperties(m.properties);
    }
    Send(peer, joined);
    // Buffered calls follow RoomJoined, so the client knows the room before calls from it arrive,
    // and they keep the order in which they were made.
    for (const CachedCall& call : room.cache) SendBytes(peer, call.bytes, Channel::Reliable);
    Broadcast(room, WireWriter(Op::PlayerJoined).AddInt(data.actor).Add(data.nickName).AddProperties(data.properties),
              peer, Channel::Reliable);
    Log(fmt::format("connection {} ({}) joined room \"{}\" as player {}", peer, data.nickName, room.name, data.actor));
    // The lobby needs the new player count.
    if (IsListed(room)) SendRoomDelta(room, false);
}

void RoomService::JoinByName(PeerId peer, PeerData& data, const std::string& name, const std::string& password) {
    if (!data.room.empty()) return Refuse(peer, Op::JoinRoom, ServiceErrorCode::InvalidOperation, "already in a room");
    auto it = _rooms.find(name);
    if (it == _rooms.end()) return Refuse(peer, Op::JoinRoom, ServiceErrorCode::RoomNotFound, "room not found");
    RoomData& room = it->second;
    // The first failing check decides the answer: a room both closed and full reports closed, and
    // a full one reports full without looking at the password.
    if (!room.isOpen) return Refuse(peer, Op::JoinRoom, ServiceErrorCode::RoomClosed, "room closed");
    if (static_cast<int>(room.members.size()) >= room.maxPlayers)
        return Refuse(peer, Op::JoinRoom, ServiceErrorCode::RoomFull, "room full");
    // A password sent to a room that has none is ignored.
    if (!room.password.empty() && password != room.password) {
        Log(fmt::format("connection {} refused room \"{}\": wrong password", peer, name));
        return Refuse(peer, Op::JoinRoom, ServiceErrorCode::WrongPassword, "wrong password");
    }
    Admit(peer, data, room);
}

void RoomService::JoinRandomOrCreate(PeerId peer, PeerData& data, const Properties& expected, const std::string& name,
                                     const RoomOptions& options) {
    if (!data.room.empty())
        return Refuse(peer, Op::JoinRandomOrCreate, ServiceErrorCode::InvalidOperation, "already in a room");
    RoomData* best = nullptr;
    for (auto& [roomName, room] : _rooms) {
        // Private rooms are only ever joined by name, with their password.
        if (!room.isOpen || !room.isVisible || !room.password.empty()) continue;
        if (static_cast<int>(room.members.size()) >= room.maxPlayers) continue;
        // Each expected pair must be present with an equal value, and its key must be one the room
        // lists: a room whose mode is 2 does not match {mode: 2} if mode is unlisted. An empty
        // table matches on properties whatever the room holds.
        bool matches = true;
        for (const auto& [key, value] : expected) {
            const bool listed = std::find(room.listedKeys.begin(), room.listedKeys.end(), key) != room.listedKeys.end();
            auto have = room.properties.find(key);
            if (!listed || have == room.properties.end() || have->second != value) matches = false;
        }
        // Oldest first, which fills existing rooms before newer ones: of rooms created third and
        // seventh, the third wins.
        if (matches && (!best || room.createdOrder < best->createdOrder)) best = &room;
    }
    if (best) return Admit(peer, data, *best);
    // Creation can still be refused, for instance when the name belongs to a room that did not
    // match.
    CreateRoom(peer, data, name, options, Op::JoinRandomOrCreate);
}

void RoomService::Leave(PeerId peer, PeerData& data, bool kicked, bool notify) {
    RoomData* room = RoomOf(data);
    // Copied now, because the peer's own field is zeroed below while the room's clean-up still
    // needs the number.
    const int actor = data.actor;
    VoiceLeave(peer, notify); // out of the game room is out of its voice room
    _voice.SetGameRoom(peer, std::nullopt);
    data.room.clear();
    data.roomData = nullptr;
    data.actor = 0;
    // The number belongs to the room just left. The player's other properties stay and go along to
    // the next room.
    data.properties.erase(kPlayerNumberKey);
    // Goes ahead of RoomLeft, so the client knows the reason by the time it is out.
    if (kicked && notify) Send(peer, WireWriter(Op::Kicked));
    if (notify) Send(peer, WireWriter(Op::RoomLeft));
    if (!room) return;
    room->members.erase(actor);
    std::erase(room->memberPeers, peer);
    Log(fmt::format("connection {} ({}) left room \"{}\"{}", peer, data.nickName, room->name, kicked ? " (kicked)" : ""));
    // The room is destroyed by this call, so nothing below may run for it.
    if (room->members.empty()) return CloseRoom(room->name);
    // Later joiners then no longer get the leaver's buffered calls. Without this option the calls
    // outlive their sender.
    if (room->cleanupOnLeave)
        std::erase_if(room->cache, [actor](const CachedCall& call) { return call.senderActor == actor; });
    // The leaver is off the member list by now, so this reaches just those who stay.
    Broadcast(*room, WireWriter(Op::PlayerLeft).AddInt(actor), 0, Channel::Reliable);
    if (room->masterActor == actor) {
        // If players 2, 3 and 5 were in and master 2 leaves, 3 takes over. The others hear of the
        // departure first and of the new master second.
        room->masterActor = room->members.begin()->first; // the lowest actor number
        Broadcast(*room, WireWriter(Op::MasterChanged).AddInt(room->masterActor), 0, Channel::Reliable);
    }
    if (IsListed(*room)) SendRoomDelta(*room, false);
}

void RoomService::CloseRoom(const std::string& roomName) {
    // The name may be the room's own, which goes with it.
    const std::string name = roomName;
    auto it = _rooms.find(name);
    if (it == _rooms.end()) return;
    // Has to come before the erase, as the message is built from the room itself.
    if (IsListed(it->second)) SendRoomDelta(it->second, true);
    _rooms.erase(it);
    Log(fmt::format("room \"{}\" closed", name));
}

void RoomService::Broadcast(const RoomData& room, const WireWriter& message, PeerId except, Channel channel) {
    // Encoded once for the whole room, however many members it has.
    const auto bytes = message.Bytes();
    BroadcastBytes(room, bytes, except, channel);
}

void RoomService::BroadcastBytes(const RoomData& room, std::span<const std::uint8_t> bytes, PeerId except,
                                 Channel channel) {
    // A stack array avoids an allocation per broadcast. Rooms are capped at this size when
    // created, and the count test below keeps the writes inside it regardless.
    PeerId targets[WireLimits::kMaxPlayersPerRoom];
    std::size_t count = 0;
    for (PeerId member : room.memberPeers)
        if (member != except && count < std::size(targets)) targets[count++] = member;
    if (count > 0) _link.SendToMany(std::span<const PeerId>(targets, count), channel, bytes);
}

// ---- in the room

void RoomService::SetPlayerProperties(PeerId peer, PeerData& data, Properties changed) {
    changed.erase(kPlayerNumberKey); // the service's to give
    // The size can be judged only after merging, since a change may also replace or delete keys:
    // if the limit were 10, a full table could still swap one key for another.
    Merge(data.properties, changed);
    if (data.properties.size() > WireLimits::kMaxProperties) {
        for (const auto& [key, value] : changed) data.properties.erase(key);
        return Refuse(peer, Op::SetPlayerProperties, ServiceErrorCode::InvalidArguments, "too many properties");
    }
    // Only the changes travel, with their nulls, so receivers can apply the same deletions. The
    // sender gets them too. Outside a room they are just kept, and Admit sends them with the next
    // join.
    if (RoomData* room = RoomOf(data); room && !changed.empty())
        Broadcast(*room, WireWriter(Op::PlayerProperties).AddInt(data.actor).AddProperties(changed), 0,
                  Channel::Reliable);
}

void RoomService::SetRoomProperties(PeerId peer, PeerData& data, Properties changed) {
    RoomData* room = RoomOf(data);
    if (!room || room->masterActor != data.actor)
        return Refuse(peer, Op::SetRoomProperties, ServiceErrorCode::InvalidOperation, "only the master client");
    // The password and the private flag are fixed when the room is made.
    changed.erase(kPasswordKey);
    // The password in force was copied at creation, so altering these properties would show
    // members something the join check does not use.
    changed.erase(kPrivateKey);
    Merge(room->properties, changed);
    Broadcast(*room, WireWriter(Op::RoomProperties).AddProperties(changed), 0, Channel::Reliable);
    if (IsListed(*room)) SendRoomDelta(*room, false);
}

void RoomService::SetRoomFlags(PeerId peer, PeerData& data, bool open, bool visible) {
    RoomData* room = RoomOf(data);
    if (!room || room->masterActor != data.actor)
        return Refuse(peer, Op::SetRoomFlags, ServiceErrorCode::InvalidOperation, "only the master client");
    // Taken before the flags change, as the lobby update depends on both the old and the new
    // state.
    const bool wasListed = IsListed(*room);
    room->isOpen = open;
    room->isVisible = visible;
    // Listed to unlisted sends a removal, unlisted to listed an addition, and listed throughout an
    // update. A room unlisted before and after sends nothing, as the lobby does not know it.
    if (wasListed || IsListed(*room)) SendRoomDelta(*room, !IsListed(*room));
}

void RoomService::Kick(PeerId peer, PeerData& data, int actor) {
    RoomData* room = RoomOf(data);
    // The master cannot kick itself; it has LeaveRoom for that.
    if (!room || room->masterActor != data.actor || actor == data.actor)
        return Refuse(peer, Op::Kick, ServiceErrorCode::InvalidOperation, "only the master client kicks others");
    auto it = room->members.find(actor);
    if (it == room->members.end()) return Refuse(peer, Op::Kick, ServiceErrorCode::InvalidArguments, "no such player");
    // Copied out, because Leave erases the member entry this iterator points to.
    const PeerId target = it->second;
    Leave(target, _peers.at(target), true);
}

bool RoomService::OwnsView(const RoomData& room, int actor, int viewId) const {
    // Zero is the id of a view that has none yet, so nobody owns it.
    if (viewId <= 0) return false;
    if (viewId < kViewIdsPerActor) return room.masterActor == actor;
    // Ids come in blocks, one per actor, and those below the first full block belong to the room
    // and so to its master. If a block were 1000 ids, view 2005 would be actor 2's and view 7 the
    // master's.
    return viewId / kViewIdsPerActor == actor;
}

void RoomService::RemoteCall(PeerId peer, PeerData& data, WireReader& in) {
    const int viewId = in.Int();
    std::string name = in.String();
    const std::uint8_t target = in.Byte();
    const bool buffered = in.Bool();
    // Takes whatever is left of the message as arguments, which is why no separate end check
    // follows.
    std::vector<Value> args = in.Rest(WireLimits::kMaxRemoteCallArgs);
    if (!in.ok() || name.empty() || name.size() > WireLimits::kMaxRemoteCallNameBytes || target > 2)
        return Malformed(peer, "bad remote call");
    RoomData* room = RoomOf(data);
    if (!room) return Refuse(peer, Op::RemoteCall, ServiceErrorCode::InvalidOperation, "not in a room");
    // The sender is the connection's player, whatever the message says.
    WireWriter out(Op::RemoteCallIn);
    out.AddInt(data.actor).AddInt(viewId).Add(name);
    for (auto& arg : args) out.Add(std::move(arg));
    // The same bytes serve the relay and the cache, so a later joiner gets what the others got.
    const auto bytes = out.Bytes();
    ++_stats.callsRelayed;
    if (target == 2) { // the master client
        // When the master is itself the sender, nothing is sent back.
        if (room->masterActor != data.actor) SendBytes(room->members.at(room->masterActor), bytes, Channel::Reliable);
    } else {
        BroadcastBytes(*room, bytes, peer, Channel::Reliable); // "All" runs on the sender at once
    }
    // Comes last, since it moves the name away. The actor and name are kept beside the bytes for
    // the clean-up in Leave and for snapshots.
    if (buffered) room->cache.push_back({data.actor, viewId, std::move(name), bytes});
}

void RoomService::RelayStateBytes(PeerId peer, PeerData& data, std::span<const std::uint8_t> bytes) {
    // This path does not go through WireReader::Parse, so it makes its own size check.
    if (bytes.size() > WireLimits::kMaxMessageBytes) return Malformed(peer, "message too large");
    const auto header = ReadStateHeader(bytes);
    if (!header) return Malformed(peer, "bad state");
    RoomData* room = RoomOf(data);
    // Only the view's owner may stream it. Unlike other refusals this one sends no reply, because
    // states come at a high rate.
    if (!room || !OwnsView(*room, data.actor, header->viewId)) {
        ++_stats.refusedRequests; // a state from someone else's view, or outside a room: dropped quietly
        return;
    }
    // Stamped with the sender the connection names; the view id and the values go on as they came.
    // The values are the view's own business: every receiver reads them as strictly as anything else
    // from the service, and drops and counts a state it cannot read.
    _relay.clear();
    // A member buffer, cleared and refilled for each state, so its memory is reused.
    _relay.push_back(static_cast<std::uint8_t>(Op::StateIn));
    ValueCodec::PutVarint(static_cast<std::uint32_t>(data.actor), _relay);
    // Skips the first byte, the operation, which StateIn has replaced. The result is StateIn, the
    // actor number, then the sender's bytes from the view id on.
    _relay.insert(_relay.end(), bytes.begin() + 1, bytes.end());
    ++_stats.statesRelayed;
    BroadcastBytes(*room, _relay, peer, Channel::Unreliable);
}

void RoomService::LoadLevel(PeerId peer, PeerData& data, int level) {
    RoomData* room = RoomOf(data);
    if (!room || room->masterActor != data.actor)
        return Refuse(peer, Op::LoadLevel, ServiceErrorCode::InvalidOperation, "only the master client");
    // Remembered for players who join later; Admit sends it in RoomJoined.
    room->level = level;
    // The master is left out, being the one that asked for the level.
    Broadcast(*room, WireWriter(Op::LevelChanged).AddInt(level), peer, Channel::Reliable);
}

// Copies the data out, so the result stays usable after the room changes or closes. An unknown
// name gives an empty optional.
std::optional<RoomService::RoomSnapshot> RoomService::FindRoom(const std::string& name) const {
    auto it = _rooms.find(name);
    if (it == _rooms.end()) return std::nullopt;
    const RoomData& room = it->second;
    RoomSnapshot snap;
    snap.name = room.name;
    snap.masterActor = room.masterActor;
    snap.maxPlayers = room.maxPlayers;
    snap.isOpen = room.isOpen;
    snap.isVisible = room.isVisible;
    // Tells whether a password is in force, which the private property alone would not.
    snap.isPrivate = !room.password.empty();
    snap.level = room.level;
    snap.properties = room.properties;
    for (const auto& [actor, peer] : room.members) {
        const PeerData& p = _peers.at(peer);
        snap.players.push_back({actor, p.nickName, p.properties});
    }
    for (const auto& call : room.cache) snap.cache.emplace_back(call.senderActor, call.name);
    return snap;
}

} // namespace net
