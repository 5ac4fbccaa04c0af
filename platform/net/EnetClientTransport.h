#pragma once
#include "platform/net/ClientTransport.h"
#include "platform/net/EnetLibrary.h"

struct _ENetHost;
struct _ENetPeer;

namespace net {

// A client's link to the room service over UDP. Never blocks: connecting and everything else is
// polled. A service that goes silent is reported as a timed-out disconnect after a few seconds.
class EnetClientTransport final : public ClientTransport {
public:
    EnetClientTransport();
    ~EnetClientTransport() override;

    [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port) override;
    void Disconnect() override;
    void Send(Channel channel, std::span<const std::uint8_t> bytes) override;
    std::vector<Event> Poll() override;
    int RoundTripMilliseconds() const override;

private:
    void Close();

    EnetLibrary _library;
    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    bool _connected = false;
    std::vector<Event> _pending; // events raised outside Poll (a local disconnect)
};

} // namespace net
