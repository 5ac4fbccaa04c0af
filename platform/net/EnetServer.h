#pragma once
#include "platform/net/EnetLibrary.h"
#include "platform/net/RoomService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;

namespace net {

// The room service over UDP: operations and calls on a reliable ordered channel, state streams on an
// unreliable sequenced one. Garbage from a client is dropped by the transport or counted by the
// service; a client that vanishes times out. One thread drives it through Service().
class EnetServer final : public ServerLink {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t port = 0;
        int maxClients = 4000;
    };

    EnetServer(const Options& options, RoomService::Clock clock, RoomService::LogSink log);
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // False when the port could not be bound (the reason is in error()).
    bool ok() const { return _host != nullptr; }
    const std::string& error() const { return _error; }
    std::uint16_t port() const { return _port; }

    // Handles what arrived, waiting up to `timeoutMilliseconds` for the first event.
    void Service(int timeoutMilliseconds);
    RoomService& service() { return *_service; }

    void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) override;

private:
    EnetLibrary _library;
    _ENetHost* _host = nullptr;
    std::unique_ptr<RoomService> _service;
    std::unordered_map<PeerId, _ENetPeer*> _peers;
    PeerId _nextPeer = 1;
    std::uint16_t _port = 0;
    std::string _error;
};

} // namespace net
