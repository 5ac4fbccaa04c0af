/*
 * Plays the room service inside one process: the endpoints call the relay at once, but what the
 * listeners hear goes through one queue that waits for Pump(). Rooms and members live in the
 * relay; the hub keeps only a plain pointer to each endpoint, which the endpoint's constructor
 * enters and its destructor removes. A peer's departure is announced before the relay forgets it,
 * because the names and room mates are read from the relay.
 */
#include "platform/voice/LoopbackVoiceHub.h"

#include <vector>

namespace voice {

class LoopbackVoiceHub::Endpoint final : public VoiceTransport {
public:
    Endpoint(LoopbackVoiceHub& hub, PeerId peer) : _hub(&hub), _peer(peer) { hub._endpoints[peer] = this; }
    ~Endpoint() override {
        if (!_hub) return;
        _hub->MemberLeft(_peer);
        _hub->_relay.RemovePeer(_peer);
        _hub->_endpoints.erase(_peer);
    }
    // Called when the hub dies first; with a null hub the methods and the destructor do nothing
    // that touches it.
    void Detach() { _hub = nullptr; }

    VoiceTransportListener* listener = nullptr;
    bool connected = false;

    void SetListener(VoiceTransportListener* l) override { listener = l; }
    void Connect() override {
        if (!_hub) return;
        // The connection counts only once this event is pumped, so a JoinRoom called before that
        // is ignored.
        _hub->Post(_peer, [this](VoiceTransportListener& l) {
            connected = true;
            l.OnVoiceConnected();
        });
    }
    void Disconnect() override {
        if (!_hub) return;
        _hub->MemberLeft(_peer);
        _hub->_relay.LeaveVoiceRoom(_peer);
        connected = false;
    }
    void JoinRoom(const std::string& gameRoom, const std::string& userId) override {
        if (!_hub || !connected) return;
        auto joined = _hub->_relay.JoinVoiceRoom(_peer, gameRoom, userId);
        if (joined) {
            _hub->Post(_peer, [room = joined.value()](VoiceTransportListener& l) { l.OnVoiceRoomJoined(room); });
        } else {
            _hub->Post(_peer, [reason = joined.error()](VoiceTransportListener& l) { l.OnVoiceRoomRefused(reason); });
        }
    }
    void LeaveRoom() override {
        if (!_hub) return;
        _hub->MemberLeft(_peer);
        _hub->_relay.LeaveVoiceRoom(_peer);
        _hub->Post(_peer, [](VoiceTransportListener& l) { l.OnVoiceRoomLeft(); });
    }
    void SendFrame(std::uint32_t sequence, std::span<const std::uint8_t> packet) override {
        if (!_hub) return;
        std::string sender = _hub->_relay.UserIdOf(_peer);
        for (PeerId to : _hub->_relay.Recipients(_peer)) {
            // Counted per recipient when queued: one frame to three peers adds three, even if one
            // of them is gone by delivery. The bytes are copied because the caller's span need not
            // live until Pump().
            ++_hub->_framesRelayed;
            _hub->Post(to, [sender, sequence, bytes = std::vector<std::uint8_t>(packet.begin(), packet.end())](VoiceTransportListener& l) {
                l.OnVoiceFrame(sender, sequence, bytes);
            });
        }
    }

private:
    LoopbackVoiceHub* _hub;
    PeerId _peer;
};

LoopbackVoiceHub::~LoopbackVoiceHub() {
    for (auto& [id, endpoint] : _endpoints) endpoint->Detach();
}

std::unique_ptr<VoiceTransport> LoopbackVoiceHub::CreateTransport(PeerId peer) { return std::make_unique<Endpoint>(*this, peer); }

void LoopbackVoiceHub::SetGameRoom(PeerId peer, std::optional<std::string> gameRoom) {
    auto voiceRoom = _relay.VoiceRoomOf(peer);
    // For a peer in the voice room of "A", setting game room "A" again changes nothing, while "B"
    // or nullopt takes it out.
    bool leavesVoice = voiceRoom && voiceRoom != gameRoom;  // the service takes it out of the voice room too
    if (leavesVoice) MemberLeft(peer);
    _relay.SetGameRoom(peer, std::move(gameRoom));
    if (leavesVoice) Post(peer, [](VoiceTransportListener& l) { l.OnVoiceRoomLeft(); });
}

void LoopbackVoiceHub::MemberLeft(PeerId peer) {
    std::string userId = _relay.UserIdOf(peer);
    // A peer for which the relay has no user id leaves without notice to others.
    if (userId.empty()) return;
    for (PeerId to : _relay.RoomMates(peer))
        Post(to, [userId](VoiceTransportListener& l) { l.OnVoiceMemberLeft(userId); });
}

void LoopbackVoiceHub::Post(PeerId to, std::function<void(VoiceTransportListener&)> event) { _queue.emplace_back(to, std::move(event)); }

int LoopbackVoiceHub::Pump() {
    int delivered = 0;
    while (!_queue.empty()) {
        // The event is moved out and popped before it runs, since a listener may post more events
        // to this queue.
        auto [to, event] = std::move(_queue.front());
        _queue.pop_front();
        auto it = _endpoints.find(to);
        // The receiver is looked up at delivery, so events for a destroyed transport, or one with
        // no listener, are dropped and not counted.
        if (it == _endpoints.end() || !it->second->listener) continue;
        event(*it->second->listener);
        ++delivered;
    }
    return delivered;
}

} // namespace voice
