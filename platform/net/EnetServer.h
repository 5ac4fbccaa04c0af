#pragma once
#include "platform/net/EnetLibrary.h"
#include "platform/net/RoomService.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;
struct _ENetEvent;

namespace net {

// The room service over UDP: operations and calls on a reliable ordered channel, state streams on an
// unreliable sequenced one. Garbage from a client is dropped by the transport or counted by the
// service; a client that vanishes times out. One thread drives it through Service().
//
// The service works in ticks: between them datagrams wait in the socket; a tick handles all that
// arrived and then sends what it produced, so a client gets the states of a whole tick packed into
// one datagram instead of one datagram per state.
class EnetServer final : public ServerLink {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t port = 0;
        int maxClients = 4000;
        // One tick per state period (50 a second): each client gets the room's states in one datagram
        // a tick, at the cost of up to a tick of added delay.
        int tickMilliseconds = 20;
    };

    EnetServer(const Options& options, RoomService::Clock clock, RoomService::LogSink log);
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // False when the port could not be bound (the reason is in error()).
    bool ok() const { return _host != nullptr; }
    const std::string& error() const { return _error; }
    std::uint16_t port() const { return _port; }

    // Sleeps until the next tick, at most `timeoutMilliseconds`; at the tick handles everything that
    // arrived and sends what the service answered and relayed.
    void Service(int timeoutMilliseconds);
    RoomService& service() { return *_service; }
    // UDP datagrams through the socket since the start (read on the thread that runs Service()).
    long long DatagramsSent() const;
    long long DatagramsReceived() const;

    void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) override;

private:
    // Held back until the end of the tick: handing a message to the library earlier would let the
    // next receive pass send it in a datagram of its own.
    struct Outgoing {
        _ENetPeer* peer; // the library's slots live as long as the host
        PeerId id;
        Channel channel;
        _ENetPacket* packet;
    };
    void Queue(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes);
    void HandleArrivals();
    void Handle(const _ENetEvent& event);
    void SendQueued();

    EnetLibrary _library;
    _ENetHost* _host = nullptr;
    std::unique_ptr<RoomService> _service;
    std::unordered_map<PeerId, _ENetPeer*> _peers;
    PeerId _nextPeer = 1;
    std::uint16_t _port = 0;
    std::string _error;
    std::chrono::steady_clock::duration _tick;
    std::chrono::steady_clock::time_point _nextTick;
    std::vector<Outgoing> _outgoing;
    std::vector<_ENetPacket*> _packets; // each queued packet once, to free the ones no client took
};

} // namespace net
