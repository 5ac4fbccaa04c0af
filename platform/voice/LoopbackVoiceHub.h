#pragma once
#include "platform/net/VoiceRelay.h"
#include "platform/voice/VoiceTransport.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace voice {

// The room service's voice part in one process, for tests and benchmarks: each transport it makes is one
// peer; what they send is delivered by Pump(), in order, under the service's membership rule.
class LoopbackVoiceHub {
public:
    using PeerId = net::VoiceRelay::PeerId;

    LoopbackVoiceHub() = default;
    ~LoopbackVoiceHub();
    LoopbackVoiceHub(const LoopbackVoiceHub&) = delete;
    LoopbackVoiceHub& operator=(const LoopbackVoiceHub&) = delete;

    std::unique_ptr<VoiceTransport> CreateTransport(PeerId peer);
    // The game side of the service: `peer` joined a game room or left it (nullopt).
    void SetGameRoom(PeerId peer, std::optional<std::string> gameRoom);
    // Delivers everything queued (and what that queues in turn); returns how many were delivered.
    int Pump();

    const net::VoiceRelay& relay() const { return _relay; }
    std::uint64_t framesRelayed() const { return _framesRelayed; }

private:
    class Endpoint;
    void Post(PeerId to, std::function<void(VoiceTransportListener&)> event);
    void MemberLeft(PeerId peer);

    net::VoiceRelay _relay;
    std::map<PeerId, Endpoint*> _endpoints;
    std::deque<std::pair<PeerId, std::function<void(VoiceTransportListener&)>>> _queue;
    std::uint64_t _framesRelayed = 0;
};

} // namespace voice
