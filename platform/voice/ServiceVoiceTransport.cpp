/*
 * Carries voice over the game client's connection by translating between the transport's calls and
 * the service's wire messages. Incoming messages reach one handler registered with the client,
 * which checks them before calling the listener; outgoing ones are written and sent at once.
 * Packets travel as 32-bit integers with their byte length in front, and both directions must use
 * the same byte order.
 */
#include "platform/voice/ServiceVoiceTransport.h"

#include "platform/engine/Log.h"
#include "platform/net/ServiceClient.h"
#include "platform/net/Wire.h"

#include <vector>

namespace voice {

ServiceVoiceTransport::ServiceVoiceTransport(net::ServiceClient& client) : _client(client) {
    // In this switch a return means the message was handled, while a break falls through to the
    // malformed count below. With no listener, messages are dropped unread and not counted.
    _client.SetVoiceHandler([this](net::WireReader& in) {
        if (!_listener) return;
        switch (in.op()) {
        case net::Op::VoiceJoined: {
            std::string room = in.Name();
            if (!in.ok()) break;
            _inRoom = true;
            return _listener->OnVoiceRoomJoined(room);
        }
        case net::Op::VoiceRefused: {
            std::string why = in.String();
            if (!in.ok()) break;
            return _listener->OnVoiceRoomRefused(why);
        }
        case net::Op::VoiceLeft:
            _inRoom = false;
            return _listener->OnVoiceRoomLeft();
        case net::Op::VoiceMemberLeft: {
            int actor = in.Int();
            if (!in.ok()) break;
            return _listener->OnVoiceMemberLeft(UserIdOf(actor));
        }
        case net::Op::VoiceIn: {
            const int actor = in.Int();
            const int sequence = in.Int();
            const int bytes = in.Int();
            auto words = in.Rest((net::WireLimits::kMaxVoicePacketBytes + 3) / 4);
            // The length is bounded before 3 is added to it, so the sum cannot overflow. The word
            // count must match exactly: 5 bytes need (5 + 3) / 4 = 2 words.
            if (!in.ok() || bytes <= 0 || static_cast<std::size_t>(bytes) > net::WireLimits::kMaxVoicePacketBytes ||
                words.size() != static_cast<std::size_t>(bytes + 3) / 4)
                break;
            std::vector<std::uint8_t> packet(words.size() * 4);
            for (std::size_t i = 0; i < words.size(); ++i) {
                const auto* word = std::get_if<std::int32_t>(&words[i]);
                if (!word) return void(++_malformed);
                auto u = static_cast<std::uint32_t>(*word);
                // The lowest byte comes first, as SendFrame packs it: 0x04030201 becomes 1, 2, 3,
                // 4.
                for (int b = 0; b < 4; ++b) packet[i * 4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(u >> (8 * b));
            }
            // Cuts the padding of the last word: 2 words give 8 bytes, of which a 5-byte packet
            // keeps 5.
            packet.resize(static_cast<std::size_t>(bytes));
            return _listener->OnVoiceFrame(UserIdOf(actor), static_cast<std::uint32_t>(sequence), packet);
        }
        default: break;
        }
        if (++_malformed == 1) engine::Log::Warning("Voice: a malformed message from the room service was dropped");
    });
}

// The handler captures this object and the client outlives it, so the handler must be taken out
// here.
ServiceVoiceTransport::~ServiceVoiceTransport() { _client.SetVoiceHandler({}); }

void ServiceVoiceTransport::Connect() {
    // The listener is answered inside this call, so a caller must have its own state ready before
    // connecting.
    if (!_listener) return;
    // Voice uses the game client's connection; it is connected when that one is.
    if (_client.IsConnected()) {
        _listener->OnVoiceConnected();
    } else {
        _listener->OnVoiceDisconnected("the game client is not connected");
    }
}

// Only the voice room is left; the connection belongs to the game client and stays up.
void ServiceVoiceTransport::Disconnect() { LeaveRoom(); }

void ServiceVoiceTransport::JoinRoom(const std::string& gameRoomName, const std::string&) {
    // The service knows the sender; the user id is the game player's, looked up by actor on arrival.
    _client.SendVoice(net::WireWriter(net::Op::VoiceJoin).Add(gameRoomName), net::Channel::Reliable);
}

void ServiceVoiceTransport::LeaveRoom() {
    if (!_client.IsConnected()) return;
    _client.SendVoice(net::WireWriter(net::Op::VoiceLeave), net::Channel::Reliable);
}

void ServiceVoiceTransport::SendFrame(std::uint32_t sequence, std::span<const std::uint8_t> packet) {
    // The receiving side refuses these sizes too, so nothing is sent for them.
    if (packet.empty() || packet.size() > net::WireLimits::kMaxVoicePacketBytes) return;
    net::WireWriter out(net::Op::Voice);
    // The sequence goes out as a signed int and is cast back on arrival, which keeps its 32 bits
    // even past the signed range.
    out.AddInt(static_cast<int>(sequence)).AddInt(static_cast<int>(packet.size()));
    for (std::size_t i = 0; i < packet.size(); i += 4) {
        std::uint32_t word = 0;
        // A short last word keeps zeros in its upper bytes; the length sent above tells the
        // receiver how many bytes are real.
        for (std::size_t b = 0; b < 4 && i + b < packet.size(); ++b) word |= static_cast<std::uint32_t>(packet[i + b]) << (8 * b);
        out.AddInt(static_cast<int>(word));
    }
    _client.SendVoice(out, net::Channel::Unreliable);
}

std::string ServiceVoiceTransport::UserIdOf(int actor) const {
    if (const net::Player* player = _client.FindPlayer(actor); player && !player->userId.empty()) return player->userId;
    // Stands in when the player is not found or has no user id, as in "actor 7".
    return "actor " + std::to_string(actor);
}

} // namespace voice
