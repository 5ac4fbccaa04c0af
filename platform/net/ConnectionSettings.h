#pragma once
#include <cstdint>
#include <string>

namespace net {

// The stored settings a client connects with.
struct ConnectionSettings {
    std::string appVersion; // clients of different versions never meet
    std::string fixedRegion; // "" lets the service pick
    std::string host = "127.0.0.1";
    std::uint16_t port = 0; // 0: the transport's default
};

} // namespace net
