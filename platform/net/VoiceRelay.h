#pragma once
#include "platform/engine/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The room service's voice rule: a peer may join only the voice room of the game room it is a member
// of, a frame goes only to the other members of its sender's voice room, and leaving the game room
// leaves its voice room. Peers are the service's own ids for its connections.
class VoiceRelay {
public:
    using PeerId = std::uint32_t;

    // The service tells it of every game room join (a name) and leave (nullopt).
    void SetGameRoom(PeerId peer, std::optional<std::string> gameRoom);
    void RemovePeer(PeerId peer);

    // Refused unless `peer` is in the game room `gameRoom`.
    [[nodiscard]] engine::Result<std::string> JoinVoiceRoom(PeerId peer, const std::string& gameRoom, std::string userId);
    void LeaveVoiceRoom(PeerId peer);
    bool InVoiceRoom(PeerId peer) const { return VoiceRoomOf(peer).has_value(); }
    std::optional<std::string> VoiceRoomOf(PeerId peer) const;
    // The voice user id the peer joined with (the service sends it with each frame), empty when not in.
    std::string UserIdOf(PeerId peer) const;

    // Who gets a frame from `sender`: the other members of its voice room; none when it is not in one.
    std::vector<PeerId> Recipients(PeerId sender) const;
    // Who must be told that `peer` left its voice room.
    std::vector<PeerId> RoomMates(PeerId peer) const { return Recipients(peer); }

private:
    struct Peer {
        std::optional<std::string> gameRoom;
        std::optional<std::string> voiceRoom;
        std::string userId;
    };
    std::map<PeerId, Peer> _peers;
};

} // namespace net
