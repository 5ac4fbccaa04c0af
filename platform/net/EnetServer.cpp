#include "platform/net/EnetServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxPacketBytes = WireLimits::kMaxMessageBytes;
// A peer that went silent is dropped within 3 s of its first unanswered packet (pings go every 0.5 s),
// so the others see its car and its line go well within 5 s of its end.
constexpr enet_uint32 kTimeoutMinimumMs = 2000, kTimeoutMaximumMs = 3000;
// A tick's datagrams wait in the socket: room for a full service's (4000 clients at 50 states a
// second) over a few ticks. The kernel caps the size at its own maximum.
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
constexpr int kSendBufferBytes = 2 * 1024 * 1024;
// The library reads at most this many datagrams a pass; an overloaded tick still gets to its sending.
constexpr enet_uint32 kDatagramsPerReceivePass = 256;
constexpr int kMaxReceivePassesPerTick = 64;

PeerId IdOf(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }

enet_uint32 FlagsOf(Channel channel) { return channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0; }

} // namespace

EnetServer::EnetServer(const Options& options, RoomService::Clock clock, RoomService::LogSink log)
    : _tick(std::chrono::milliseconds(std::max(options.tickMilliseconds, 1))), _nextTick(Clock::now()) {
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
    (void)enet_socket_set_option(_host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
    (void)enet_socket_set_option(_host->socket, ENET_SOCKOPT_SNDBUF, kSendBufferBytes);
    _port = _host->address.port;
}

EnetServer::~EnetServer() {
    for (ENetPacket* packet : _packets)
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    if (_host) enet_host_destroy(_host);
}

void EnetServer::Service(int timeoutMilliseconds) {
    if (!_host) return;
    const auto now = Clock::now();
    if (now < _nextTick) {
        std::this_thread::sleep_for(std::min<Clock::duration>(_nextTick - now,
                                                              std::chrono::milliseconds(std::max(timeoutMilliseconds, 0))));
        if (Clock::now() < _nextTick) return;
    }
    // Behind by more than a tick: start again from now rather than run ticks back to back.
    _nextTick = std::max(_nextTick + _tick, Clock::now());
    HandleArrivals();
    SendQueued();
}

long long EnetServer::DatagramsSent() const { return _host ? _host->totalSentPackets : 0; }
long long EnetServer::DatagramsReceived() const { return _host ? _host->totalReceivedPackets : 0; }

void EnetServer::HandleArrivals() {
    // What arrived before the tick, not what keeps arriving while it runs: under steady traffic a
    // pass nearly always finds something new, so the tick ends once a pass has read the socket dry.
    ENetEvent event;
    for (int pass = 0; pass < kMaxReceivePassesPerTick; ++pass) {
        const enet_uint32 receivedBefore = _host->totalReceivedPackets;
        if (enet_host_service(_host, &event, 0) <= 0) return;
        // A received message comes out after the pass's reading stopped; a connection event may stop it early.
        const bool ranDry = event.type == ENET_EVENT_TYPE_RECEIVE &&
                            _host->totalReceivedPackets - receivedBefore < kDatagramsPerReceivePass;
        do Handle(event);
        while (enet_host_check_events(_host, &event) > 0);
        if (ranDry) return;
    }
}

void EnetServer::Handle(const _ENetEvent& event) {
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
        if (event.channelID < kChannelCount && _peers.contains(id))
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
}

void EnetServer::SendQueued() {
    for (const Outgoing& out : _outgoing) {
        // A client gone since (its slot cleared or taken by a newer one) gets nothing.
        if (IdOf(out.peer) == out.id) (void)enet_peer_send(out.peer, static_cast<enet_uint8>(out.channel), out.packet);
    }
    // The library frees a packet after its last send; one that no client took is ours to free.
    for (ENetPacket* packet : _packets)
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    _outgoing.clear();
    _packets.clear();
    enet_host_flush(_host);
}

void EnetServer::Queue(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) {
    if (!_host) return;
    ENetPacket* packet = nullptr;
    for (PeerId peer : peers) {
        auto it = _peers.find(peer);
        if (it == _peers.end()) continue;
        if (!packet) {
            // One packet shared by every receiver.
            packet = enet_packet_create(bytes.data(), bytes.size(), FlagsOf(channel));
            if (!packet) return;
            _packets.push_back(packet);
        }
        _outgoing.push_back({it->second, peer, channel, packet});
    }
}

void EnetServer::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    Queue(std::span<const PeerId>(&peer, 1), channel, bytes);
}

void EnetServer::SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) {
    Queue(peers, channel, bytes);
}

} // namespace net
