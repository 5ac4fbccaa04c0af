#pragma once
#include "platform/app/Result.h"

#include <string>

namespace Orvanta {

class NetworkAddress {
public:
    NetworkAddress() = delete;

    // The first IPv4 address of the first interface that is up, in the order the system lists them;
    // "No Network Adapters with an IPv4 address in the system!" when there is none. Fails when the
    // interfaces cannot be listed.
    static device::Result<std::string> LocalIPv4();
};

} // namespace Orvanta
