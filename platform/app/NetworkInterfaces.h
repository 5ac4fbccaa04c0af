#pragma once
#include "platform/app/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace device {

enum class AddressFamily { IPv4, IPv6, Other };

struct InterfaceAddress {
    AddressFamily family = AddressFamily::Other;
    std::string text;  // "192.168.1.20", "fe80::1"
};

struct NetworkInterface {
    std::string name;
    bool up = false;
    std::vector<InterfaceAddress> unicastAddresses;  // in the order the system lists them
};

// The device's network interfaces in the order the system lists them (getifaddrs).
class NetworkInterfaces {
public:
    NetworkInterfaces() = delete;

    static Result<std::vector<NetworkInterface>> List();

    // Tests: answer with these interfaces, or fail with this message.
    static void SetScripted(std::optional<std::vector<NetworkInterface>> interfaces);
    static void SetFailure(std::optional<std::string> message);
    static void Reset();
};

} // namespace device
