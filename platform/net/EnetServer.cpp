#include "platform/net/EnetServer.h"

#include <enet/enet.h>

#include <cstdint>

namespace net {
namespace {

constexpr std::size_t kMaxPacketBytes = WireLimits::kMaxMessageBytes;
// A peer that went silent is dropped within 3 s of its first unanswered packet (pings go every 0.5 s),
// so the others see its car and its line go well within 5 s of its end.
constexpr enet_uint32 kTimeoutMinimumMs = 2000, kTimeoutMaximumMs = 3000;

PeerId IdOf(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }

} // namespace

EnetServer::EnetServer(const Options& options, RoomService::Clock clock, RoomService::LogSink log) {
    _service = std::make_unique<RoomService>(*this, std::move(clock), std::move(log));
    if (!_library.ok()) {
        _error = "the UDP library did not start";
        return;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, options.host.c_str()) != 0) {
        _error = "unknown host " + options.host;
        return;
    }
    address.port = options.port;
    _host = enet_host_create(&address, static_cast<size_t>(options.maxClients), kChannelCount, 0, 0);
    if (!_host) {
        _error = "cannot listen on port " + std::to_string(options.port);
        return;
    }
    _host->maximumPacketSize = kMaxPacketBytes;
    _port = _host->address.port;
}

EnetServer::~EnetServer() {
    if (_host) enet_host_destroy(_host);
}

void EnetServer::Service(int timeoutMilliseconds) {
    if (!_host) return;
    ENetEvent event;
    int result = enet_host_service(_host, &event, static_cast<enet_uint32>(timeoutMilliseconds));
    while (result > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const PeerId id = _nextPeer++;
            event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            enet_peer_timeout(event.peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
            _peers[id] = event.peer;
            _service->OnConnected(id);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const PeerId id = IdOf(event.peer);
            if (_peers.contains(id) && event.channelID < kChannelCount)
                _service->OnReceived(id, static_cast<Channel>(event.channelID),
                                     std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const PeerId id = IdOf(event.peer);
            if (_peers.erase(id)) _service->OnDisconnected(id);
            event.peer->data = nullptr;
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
        result = enet_host_check_events(_host, &event);
    }
    enet_host_flush(_host);
}

void EnetServer::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet && enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

} // namespace net

namespace net {

void EnetServer::SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) {
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    // One packet shared by every receiver; the library frees it after the last send.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    for (PeerId peer : peers) {
        auto it = _peers.find(peer);
        if (it != _peers.end()) (void)enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

} // namespace net
