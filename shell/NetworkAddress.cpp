/*
 * Walks the system's interface list and returns the first IPv4 address on one that is up; only a
 * failed listing is a failure.
 */
#include "shell/NetworkAddress.h"

#include "platform/app/NetworkInterfaces.h"

namespace Orvanta {

device::Result<std::string> NetworkAddress::LocalIPv4() {
    auto interfaces = device::NetworkInterfaces::List();
    if (!interfaces) return device::Result<std::string>::Fail(interfaces.error());
    for (const auto& nic : *interfaces) {
        if (!nic.up) continue;
        for (const auto& address : nic.unicastAddresses)
            if (address.family == device::AddressFamily::IPv4) return device::Result<std::string>::Ok(address.text);
    }
    // Still a success, so the caller receives this sentence where an address would be.
    return device::Result<std::string>::Ok("No Network Adapters with an IPv4 address in the system!");
}

} // namespace Orvanta
