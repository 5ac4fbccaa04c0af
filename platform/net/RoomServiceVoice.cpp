// The room service's voice rooms: a member of a game room may join that room's voice room, and a voice
// frame goes only to the other members of its sender's voice room, stamped with the sender's actor.
#include "platform/net/RoomService.h"

#include <fmt/format.h>

#include <string>

namespace net {

void RoomService::VoiceJoin(PeerId peer, PeerData& data, WireReader& in) {
    const std::string name = in.Name();
    if (!in.ok() || !in.AtEnd()) return Malformed(peer, "bad voice join");
    auto joined = _voice.JoinVoiceRoom(peer, name, std::to_string(data.actor));
    if (!joined) {
        ++_stats.refusedRequests;
        Log(fmt::format("connection {} ({}) refused the voice of room \"{}\": {}", peer, data.nickName, name, joined.error()));
        return Send(peer, WireWriter(Op::VoiceRefused).Add(joined.error()));
    }
    Send(peer, WireWriter(Op::VoiceJoined).Add(name));
}

void RoomService::VoiceLeave(PeerId peer, bool tellSender) {
    if (!_voice.InVoiceRoom(peer)) return;
    const std::string actor = _voice.UserIdOf(peer);
    WireWriter left(Op::VoiceMemberLeft);
    left.AddInt(std::stoi(actor));
    for (PeerId mate : _voice.RoomMates(peer)) Send(mate, left);
    _voice.LeaveVoiceRoom(peer);
    if (tellSender) Send(peer, WireWriter(Op::VoiceLeft));
}

void RoomService::RelayVoice(PeerId peer, PeerData& data, WireReader& in) {
    const int sequence = in.Int();
    const int bytes = in.Int();
    std::vector<Value> words = in.Rest((WireLimits::kMaxVoicePacketBytes + 3) / 4);
    if (!in.ok() || bytes <= 0 || static_cast<std::size_t>(bytes) > WireLimits::kMaxVoicePacketBytes ||
        words.size() != static_cast<std::size_t>(bytes + 3) / 4)
        return Malformed(peer, "bad voice frame");
    for (const Value& w : words)
        if (!std::holds_alternative<std::int32_t>(w)) return Malformed(peer, "bad voice frame");
    const auto recipients = _voice.Recipients(peer);
    if (recipients.empty()) return; // not in a voice room, or alone in it
    WireWriter out(Op::VoiceIn);
    out.AddInt(data.actor).AddInt(sequence).AddInt(bytes);
    for (const Value& w : words) out.Add(w);
    const auto message = out.Bytes();
    for (PeerId to : recipients) {
        SendBytes(to, message, Channel::Unreliable);
        ++_stats.voiceFramesRelayed;
    }
}

} // namespace net
