#pragma once
#include "platform/net/Result.h"
#include "platform/net/StateStream.h"
#include "platform/net/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The two lanes of the service's wire: operations, remote calls and replies in order and resent when
// lost; state streams unreliable and sequenced (a late packet is dropped, never delivered out of order).
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr int kChannelCount = 2;

// The first value of every message: what it is. Requests go to the service, the rest come from it.
enum class Op : std::uint8_t {
    // client -> service
    Hello = 1, // appVersion, nickName
    JoinLobby,
    LeaveLobby,
    CreateRoom, // name, options
    JoinRoom, // name, password (string, may be empty)
    JoinRandomOrCreate, // expected properties, name, options
    LeaveRoom,
    SetRoomProperties, // properties
    SetRoomFlags, // open, visible
    SetPlayerProperties, // properties
    SetNickName, // nickName
    Kick, // actor
    RemoteCall, // viewId, name, target, buffered, args...
    State, // viewId, values... (unreliable)
    LoadLevel, // build index
    Ping, // token
    VoiceJoin, // game room name: the voice room of the sender's own game room
    VoiceLeave,
    Voice, // sequence, packet bytes, then the packet in ints of 4 bytes (unreliable)
    // service -> client
    Welcome = 64, // players on the service
    LobbyJoined,
    LobbyLeft,
    RoomList, // count, then per room: name, count, max, open, visible, removed, listed properties
    RequestFailed, // request op, code, message
    RoomJoined, // name, max, open, visible, master, own actor, level, properties, listed keys, players
    PlayerJoined, // actor, nick, properties
    PlayerLeft, // actor
    RoomProperties, // changed
    PlayerProperties, // actor, changed
    MasterChanged, // actor
    RoomLeft,
    RemoteCallIn, // sender, viewId, name, args...
    StateIn, // sender, viewId, values... (unreliable)
    LevelChanged, // build index
    Stats, // players on the service
    Pong, // token
    Kicked, // the master removed this player from the room
    VoiceJoined, // game room name
    VoiceRefused, // message
    VoiceLeft,
    VoiceIn, // sender actor, sequence, packet bytes, ints (unreliable; only to the sender's voice room)
    VoiceMemberLeft, // actor
};

// Why the service refused a request.
enum class ServiceErrorCode : int {
    InvalidOperation = -2, // not possible in the sender's state
    InvalidArguments = -6, // a name, property or count out of bounds
    RoomNameTaken = 32766,
    RoomFull = 32765,
    RoomClosed = 32764,
    RoomNotFound = 32758,
    NoMatchFound = 32760,
    WrongPassword = 32767,
};

// What the wire accepts; anything larger is refused (a request) or dropped (a malformed packet).
struct WireLimits {
    static constexpr std::size_t kMaxMessageBytes = 16 * 1024;
    static constexpr std::size_t kMaxNameCodePoints = 32; // room names and nicknames
    static constexpr std::size_t kMaxProperties = 32;
    static constexpr std::size_t kMaxPropertyKeyBytes = 32;
    static constexpr std::size_t kMaxPropertyStringBytes = 256;
    static constexpr std::size_t kMaxListedKeys = 8;
    static constexpr std::size_t kMaxRemoteCallArgs = 32;
    static constexpr std::size_t kMaxRemoteCallNameBytes = 64;
    static constexpr std::size_t kMaxStateValues = 256;
    static constexpr int kMaxPlayersPerRoom = 16;
    static constexpr int kMaxRoomsInList = 1000;
    static constexpr std::size_t kMaxVoicePacketBytes = 1275; // one 20 ms voice frame at most
};

// A room or player name: 1 to 32 code points, no control characters.
bool IsValidName(std::string_view name);
// Keys short and non-empty, strings bounded, at most kMaxProperties entries.
bool AreValidProperties(const Properties& properties);

// A message is its op (one byte), the ids it carries in front (varints; only state messages have any),
// then its other values as one list (see ValueCodec). A state's ids stand apart from its values so that
// the service can stamp the sender and relay the values as they came.
//   State: viewId; StateIn: sender, viewId.
std::size_t LeadingIds(Op op);

// Where a state message's values start, read without decoding them (the relay's and the delivery's
// hot path); nullopt when it is no state message or its ids are malformed.
struct StateHeader {
    Op op = Op::State;
    int senderActor = 0; // StateIn only
    int viewId = 0;
    std::size_t valuesAt = 0;
};
[[nodiscard]] std::optional<StateHeader> ReadStateHeader(std::span<const std::uint8_t> bytes);
// A client's state message for one view, the stream's values as they were written.
std::vector<std::uint8_t> StateMessageBytes(int viewId, const StateStream& stream);

// Builds one message.
class WireWriter {
public:
    explicit WireWriter(Op op) { _values.emplace_back(static_cast<std::uint8_t>(op)); }
    // Built in place (moving a temporary variant trips a false uninitialised warning in g++ 12).
    template <class V>
    WireWriter& Add(V&& value) {
        _values.emplace_back(std::forward<V>(value));
        return *this;
    }
    WireWriter& AddInt(int value) {
        _values.emplace_back(std::in_place_type<std::int32_t>, value);
        return *this;
    }
    WireWriter& AddProperties(const Properties& properties);
    WireWriter& AddStrings(const std::vector<std::string>& strings);
    std::vector<std::uint8_t> Bytes() const;

private:
    std::vector<Value> _values;
};

// Reads one message in order; every read checks the type and the bounds, and a failed read leaves the
// reader failed, so a handler can read everything and check once at the end.
class WireReader {
public:
    // The op of a well-formed message, or an error (bad bytes, too large, no op, bad ids).
    [[nodiscard]] static Result<WireReader> Parse(std::span<const std::uint8_t> bytes);

    Op op() const { return _op; }
    bool ok() const { return _ok; }
    bool AtEnd() const { return _next == _values.size(); }

    bool Bool();
    std::uint8_t Byte();
    int Int();
    std::string String();
    std::string Name(); // a String that must pass IsValidName
    Properties PropertiesTable();
    std::vector<std::string> Strings(std::size_t maxCount);
    // Everything after the values read so far (remote call args, state values).
    std::vector<Value> Rest(std::size_t maxCount);
    void Fail() { _ok = false; }

private:
    WireReader(Op op, std::vector<Value> values) : _op(op), _values(std::move(values)) {}
    const Value* Next();
    template <class T>
    T Take(T fallback);

    Op _op;
    std::vector<Value> _values;
    std::size_t _next = 1;
    bool _ok = true;
};

} // namespace net
