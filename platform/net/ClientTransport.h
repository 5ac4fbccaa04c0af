#pragma once
#include "platform/net/Wire.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

// What a ServiceClient needs of its way to the service (loopback or UDP). Polled on the main thread.
class ClientTransport {
public:
    struct Event {
        enum class Kind { Connected, Disconnected, Received } kind;
        Channel channel = Channel::Reliable;
        std::vector<std::uint8_t> bytes;
        bool timedOut = false; // Disconnected: the link went silent rather than being closed
    };

    virtual ~ClientTransport() = default;
    // Starts connecting; false when that cannot even begin (bad address, no socket).
    [[nodiscard]] virtual bool Connect(const std::string& host, std::uint16_t port) = 0;
    virtual void Disconnect() = 0;
    virtual void Send(Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Everything that happened since the last poll, in order.
    virtual std::vector<Event> Poll() = 0;
    // Measured round trip, milliseconds; 0 when the transport does not measure it.
    virtual int RoundTripMilliseconds() const { return 0; }
};

} // namespace net
