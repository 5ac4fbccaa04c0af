/*
 * Keeps one record per peer with its game room, voice room and user id, and works out from these
 * who hears whom. SetGameRoom creates the record, so JoinVoiceRoom is refused until it has run
 * with a matching room. Recipients scans every record for peers sharing the sender's voice room.
 */
#include "platform/net/VoiceRelay.h"

namespace net {

void VoiceRelay::SetGameRoom(PeerId peer, std::optional<std::string> gameRoom) {
    Peer& p = _peers[peer];
    // Compared before the move below takes the argument's string; naming the same room again keeps
    // the voice membership.
    if (p.voiceRoom && p.voiceRoom != gameRoom) p.voiceRoom.reset();
    p.gameRoom = std::move(gameRoom);
}

void VoiceRelay::RemovePeer(PeerId peer) { _peers.erase(peer); }

engine::Result<std::string> VoiceRelay::JoinVoiceRoom(PeerId peer, const std::string& gameRoom, std::string userId) {
    auto it = _peers.find(peer);
    if (it == _peers.end() || it->second.gameRoom != gameRoom)
        return engine::Result<std::string>::Fail("not a member of that game room");
    it->second.voiceRoom = gameRoom;
    it->second.userId = std::move(userId);
    return engine::Result<std::string>::Ok(gameRoom);
}

void VoiceRelay::LeaveVoiceRoom(PeerId peer) {
    if (auto it = _peers.find(peer); it != _peers.end()) it->second.voiceRoom.reset();
}

std::optional<std::string> VoiceRelay::VoiceRoomOf(PeerId peer) const {
    auto it = _peers.find(peer);
    return it != _peers.end() ? it->second.voiceRoom : std::nullopt;
}

std::string VoiceRelay::UserIdOf(PeerId peer) const {
    auto it = _peers.find(peer);
    // LeaveVoiceRoom keeps the stored id, so the voice room decides whether it is reported.
    return it != _peers.end() && it->second.voiceRoom ? it->second.userId : std::string();
}

std::vector<VoiceRelay::PeerId> VoiceRelay::Recipients(PeerId sender) const {
    std::vector<PeerId> out;
    auto it = _peers.find(sender);
    if (it == _peers.end() || !it->second.voiceRoom) return out;
    for (const auto& [id, p] : _peers)
        if (id != sender && p.voiceRoom == it->second.voiceRoom && p.gameRoom == p.voiceRoom) out.push_back(id);
    return out;
}

} // namespace net
