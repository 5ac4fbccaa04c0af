/*
 * Runs one client link as an ENet host with a single peer, driven from Poll. Connect only starts
 * the handshake: the connected flag turns true when a later Poll sees the connect event, and until
 * then Send drops what it is given. Host, peer and flag are reset together in Close, whichever way
 * the link ends. A local Disconnect queues its own event for the next Poll, while a remote end is
 * reported by the Poll that notices it.
 */
#include "platform/net/EnetClientTransport.h"

#include <enet/enet.h>

namespace net {
namespace {
// A reliable packet unanswered for 3000 ms ends the link; from 1500 ms it can end sooner, once the
// retries have backed off far enough.
constexpr enet_uint32 kTimeoutMinimumMs = 1500, kTimeoutMaximumMs = 3000;
}

EnetClientTransport::EnetClientTransport() = default;

EnetClientTransport::~EnetClientTransport() {
    if (_peer && _connected) {
        enet_peer_disconnect_now(_peer, 0);
        enet_host_flush(_host);
    }
    Close();
}

// The peer lives inside the host, so its pointer is cleared along with it. Works on an already
// closed link too.
void EnetClientTransport::Close() {
    if (_host) enet_host_destroy(_host);
    _host = nullptr;
    _peer = nullptr;
    _connected = false;
}

bool EnetClientTransport::Connect(const std::string& host, std::uint16_t port) {
    Close();
    _pending.clear();
    if (!_library.ok()) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0 || port == 0) return false;
    address.port = port;
    _host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!_host) return false;
    _host->maximumPacketSize = WireLimits::kMaxMessageBytes;
    _peer = enet_host_connect(_host, &address, kChannelCount, 0);
    if (!_peer) {
        Close();
        return false;
    }
    enet_peer_timeout(_peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
    return true;
}

// With no host nothing is reported, so a second call adds no second event. A link still connecting
// closes without telling the service.
void EnetClientTransport::Disconnect() {
    if (!_host) return;
    if (_peer && _connected) {
        enet_peer_disconnect_now(_peer, 0);
        enet_host_flush(_host);
    }
    Close();
    // The immediate disconnect raises no library event on this side, so the event is made here.
    _pending.push_back({Event::Kind::Disconnected, Channel::Reliable, {}, false});
}

void EnetClientTransport::Send(Channel channel, std::span<const std::uint8_t> bytes) {
    if (!_peer || !_connected) return;
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // The library takes over the packet only when the send succeeds; a refused one must be freed
    // here.
    if (packet && enet_peer_send(_peer, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

std::vector<ClientTransport::Event> EnetClientTransport::Poll() {
    // Taken before the host check, because a local Disconnect has already destroyed the host when
    // its event is read.
    std::vector<Event> events = std::move(_pending);
    _pending.clear();
    if (!_host) return events;
    ENetEvent event;
    // The host is tested again each round, since the disconnect case below destroys it inside the
    // loop.
    while (_host && enet_host_service(_host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            _connected = true;
            events.push_back({Event::Kind::Connected, Channel::Reliable, {}, false});
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.channelID < kChannelCount)
                events.push_back({Event::Kind::Received, static_cast<Channel>(event.channelID),
                                  {event.packet->data, event.packet->data + event.packet->dataLength}, false});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // A close from the service carries no data; silence (a dead service) is a timeout.
            events.push_back({Event::Kind::Disconnected, Channel::Reliable, {}, true});
            Close();
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (_host) enet_host_flush(_host);
    return events;
}

int EnetClientTransport::RoundTripMilliseconds() const {
    return _peer && _connected ? static_cast<int>(_peer->roundTripTime) : 0;
}

} // namespace net
