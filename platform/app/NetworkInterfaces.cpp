/*
 * Lists the network interfaces with their IPv4 and IPv6 addresses as text. List answers with a
 * scripted failure first, then with a scripted list, and asks the system only when neither is set.
 * The system gives a flat list with an entry per address, which is regrouped here by interface
 * name.
 */
#include "platform/app/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace device {
namespace {

struct NetState {
    std::optional<std::vector<NetworkInterface>> scripted;
    std::optional<std::string> failure;
};

NetState& State() {
    static NetState state;
    return state;
}

} // namespace

Result<std::vector<NetworkInterface>> NetworkInterfaces::List() {
    auto& s = State();
    if (s.failure) return Result<std::vector<NetworkInterface>>::Fail(*s.failure);
    if (s.scripted) return Result<std::vector<NetworkInterface>>::Ok(*s.scripted);

    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return Result<std::vector<NetworkInterface>>::Fail(std::string("getifaddrs: ") + std::strerror(errno));
    std::vector<NetworkInterface> out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // An interface with one IPv4 and one IPv6 address turns up in separate entries; matching
        // by name joins them into one element.
        auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& n) { return n.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, {}});
            // push_back may reallocate and invalidate iterators, so the iterator is taken anew.
            it = out.end() - 1;
        }
        // Entries may carry no address. The check comes after the interface is added, so one
        // without addresses is still listed.
        if (!a->ifa_addr) continue;
        // Sized for the longest IPv6 text, so IPv4 fits as well. Other address families are left
        // out.
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) it->unicastAddresses.push_back({AddressFamily::IPv4, text});
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) it->unicastAddresses.push_back({AddressFamily::IPv6, text});
        }
    }
    ::freeifaddrs(list);
    return Result<std::vector<NetworkInterface>>::Ok(std::move(out));
}

void NetworkInterfaces::SetScripted(std::optional<std::vector<NetworkInterface>> interfaces) {
    State().scripted = std::move(interfaces);
}
void NetworkInterfaces::SetFailure(std::optional<std::string> message) { State().failure = std::move(message); }
void NetworkInterfaces::Reset() { State() = {}; }

} // namespace device
