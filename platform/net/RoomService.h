#pragma once
#include "platform/net/Room.h"
#include "platform/net/ServerLink.h"
#include "platform/net/VoiceRelay.h"
#include "platform/net/Value.h"
#include "platform/net/Wire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace net {

// The realtime multiplayer service, free of any transport: lobby and room list, create and join by name
// (private rooms checked here, with the password a member never hands to an outsider), join-random-or-
// create, room and player properties with merge, player numbers ("pNr", owned by the service), master
// election, the master's kick, remote calls and state streams stamped with their sender (a state only
// from the view's owner), the ordered cache of buffered calls replayed to late joiners, level sync, ping
// and counts. A malformed or oversized message is dropped and counted, never trusted.
class RoomService {
public:
    using Clock = std::function<double()>; // seconds
    using LogSink = std::function<void(const std::string&)>;

    // Views of players have ids actor * kViewIdsPerActor + k; ids below that belong to the scene and so
    // to the room's master client.
    static constexpr int kViewIdsPerActor = 1000;

    RoomService(ServerLink& link, Clock clock, LogSink log = {});

    // ---- from the transport
    void OnConnected(PeerId peer);
    void OnDisconnected(PeerId peer);
    void OnReceived(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes);

    // ---- introspection
    struct Stats {
        long long malformedMessages = 0; // dropped: undecodable, oversized, unknown or out of bounds
        long long refusedRequests = 0; // well formed but not allowed (wrong state, not master, ...)
        long long messagesIn = 0;
        long long statesRelayed = 0;
        long long callsRelayed = 0;
        long long voiceFramesRelayed = 0;
    };
    const Stats& stats() const { return _stats; }
    int PeerCount() const { return static_cast<int>(_peers.size()); }
    int RoomCount() const { return static_cast<int>(_rooms.size()); }

    struct PlayerSnapshot {
        int actorNumber;
        std::string nickName;
        Properties properties;
    };
    struct RoomSnapshot {
        std::string name;
        int masterActor = 0;
        int maxPlayers = 0;
        bool isOpen = true, isVisible = true, isPrivate = false;
        int level = -1;
        Properties properties; // as members see them
        std::vector<PlayerSnapshot> players;
        std::vector<std::pair<int, std::string>> cache; // sender actor, call name
    };
    std::optional<RoomSnapshot> FindRoom(const std::string& name) const;

private:
    struct CachedCall {
        int senderActor;
        int viewId;
        std::string name;
        std::vector<std::uint8_t> bytes; // the message as members receive it
    };
    struct RoomData {
        std::string name;
        long long createdOrder = 0;
        int maxPlayers = 0;
        bool isOpen = true, isVisible = true, cleanupOnLeave = true;
        Properties properties; // "password" included; members only
        std::vector<std::string> listedKeys;
        std::string password; // empty: public
        std::map<int, PeerId> members; // by actor number
        std::vector<PeerId> memberPeers; // the same connections in actor order, walked for every relay
        int nextActor = 1;
        int masterActor = 0;
        int level = -1;
        std::vector<CachedCall> cache;
    };
    struct PeerData {
        std::string nickName;
        bool greeted = false;
        bool inLobby = false;
        std::string room; // empty: on the master server
        RoomData* roomData = nullptr; // the room of that name; its map node stays put until the room closes empty
        int actor = 0;
        Properties properties;
    };

    void Handle(PeerId peer, PeerData& data, WireReader& in);
    void Send(PeerId peer, const WireWriter& message, Channel channel = Channel::Reliable);
    void SendBytes(PeerId peer, std::span<const std::uint8_t> bytes, Channel channel);
    void Refuse(PeerId peer, Op request, ServiceErrorCode code, const std::string& message);
    void Malformed(PeerId peer, const std::string& why);
    void Log(const std::string& line) const;

    // Lobby
    void JoinLobby(PeerId peer, PeerData& data);
    void SendRoomDelta(const RoomData& room, bool removed);
    WireWriter& AddRoomInfo(WireWriter& out, const RoomData& room, bool removed) const;
    bool IsListed(const RoomData& room) const { return room.isVisible; }
    void BroadcastStats();

    // Rooms
    struct ParsedOptions {
        RoomOptions options;
        bool ok = false;
    };
    static ParsedOptions ReadOptions(WireReader& in);
    void CreateRoom(PeerId peer, PeerData& data, const std::string& name, const RoomOptions& options, Op request);
    void Admit(PeerId peer, PeerData& data, RoomData& room);
    void JoinByName(PeerId peer, PeerData& data, const std::string& name, const std::string& password);
    void JoinRandomOrCreate(PeerId peer, PeerData& data, const Properties& expected, const std::string& name,
                            const RoomOptions& options);
    void Leave(PeerId peer, PeerData& data, bool kicked, bool notify = true);
    void CloseRoom(const std::string& name);
    RoomData* RoomOf(const PeerData& data);
    void Broadcast(const RoomData& room, const WireWriter& message, PeerId except, Channel channel);
    void BroadcastBytes(const RoomData& room, std::span<const std::uint8_t> bytes, PeerId except, Channel channel);
    static int FreePlayerNumber(const RoomData& room, const std::unordered_map<PeerId, PeerData>& peers);
    bool OwnsView(const RoomData& room, int actor, int viewId) const;

    // In the room
    void SetPlayerProperties(PeerId peer, PeerData& data, Properties changed);
    void SetRoomProperties(PeerId peer, PeerData& data, Properties changed);
    void SetRoomFlags(PeerId peer, PeerData& data, bool open, bool visible);
    void Kick(PeerId peer, PeerData& data, int actor);
    void RemoteCall(PeerId peer, PeerData& data, WireReader& in);
    void RelayStateBytes(PeerId peer, PeerData& data, std::span<const std::uint8_t> bytes);
    void LoadLevel(PeerId peer, PeerData& data, int level);

    // Voice: only members of a game room are in its voice room, and a frame reaches only them.
    void VoiceJoin(PeerId peer, PeerData& data, WireReader& in);
    void VoiceLeave(PeerId peer, bool tellSender);
    void RelayVoice(PeerId peer, PeerData& data, WireReader& in);

    ServerLink& _link;
    Clock _clock;
    LogSink _log;
    std::unordered_map<PeerId, PeerData> _peers;
    std::map<std::string, RoomData, std::less<>> _rooms;
    VoiceRelay _voice;
    long long _roomsCreated = 0;
    Stats _stats;
    std::vector<std::uint8_t> _relay; // the state going out, kept to spare an allocation per state
};

} // namespace net
