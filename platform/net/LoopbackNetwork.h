#pragma once
#include "platform/net/ClientTransport.h"
#include "platform/net/RoomService.h"

#include <functional>
#include <memory>

namespace net {

// The room service and its clients in one process, for deterministic tests: nothing moves until
// Deliver() runs (service side) and each client's Service() polls (client side). Latency applies to
// both lanes; loss and reordering only to the unreliable one, which stays sequenced (a packet older
// than one already delivered is dropped).
class LoopbackNetwork {
public:
    struct Conditions {
        double latencySeconds = 0;
        double unreliableLoss = 0; // 0..1
        double unreliableJitterSeconds = 0; // extra random delay, which reorders
        unsigned seed = 1;
    };

    explicit LoopbackNetwork(RoomService::Clock clock, RoomService::LogSink log = {});
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    void SetConditions(const Conditions& conditions);
    // A transport for one client. It may outlive this network: it then only reports a disconnect.
    std::unique_ptr<ClientTransport> NewTransport();
    // Hands every packet due by now to the service.
    void Deliver();
    // The service goes away: every client hears a silent link.
    void Stop();
    // Raw bytes from a connected client as if it sent them (malformed-packet tests).
    void Inject(PeerId peer, Channel channel, std::vector<std::uint8_t> bytes);

    // Raw bytes to a client as if the service sent them.
    void InjectToClient(PeerId peer, Channel channel, std::vector<std::uint8_t> bytes);

    RoomService& service();
    // The id the service knows the n-th transport by (from 1, in NewTransport order).
    static PeerId PeerOf(int transportIndex) { return static_cast<PeerId>(transportIndex); }

    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace net
