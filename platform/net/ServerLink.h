#pragma once
#include "platform/net/Wire.h"

#include <cstdint>
#include <span>

namespace net {

// A connected client as the service's transport names it.
using PeerId = std::uint32_t;

// How the room service reaches its clients: the transport (loopback or UDP) implements it.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    virtual void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // The same bytes to several clients (a transport may share one buffer among them).
    virtual void SendToMany(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) {
        for (PeerId peer : peers) Send(peer, channel, bytes);
    }
};

} // namespace net
