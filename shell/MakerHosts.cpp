/*
 * Keeps both host addresses in one process-wide object that the getters read and the setters and
 * Reset change.
 */
#include "shell/MakerHosts.h"

#include <utility>

namespace Orvanta {
namespace {

struct Hosts {
    std::string config{MakerHosts::kDefaultConfigHost};
    std::string feedback{MakerHosts::kDefaultFeedbackHost};
};

// Built on first use, so it is ready even for callers running during static initialisation.
Hosts& State() {
    static Hosts hosts;
    return hosts;
}

// Drops every trailing slash: "host//" becomes "host", and "/" becomes empty.
std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

} // namespace

const std::string& MakerHosts::ConfigHost() { return State().config; }
const std::string& MakerHosts::FeedbackHost() { return State().feedback; }
void MakerHosts::SetConfigHost(std::string url) { State().config = WithoutTrailingSlash(std::move(url)); }
void MakerHosts::SetFeedbackHost(std::string url) { State().feedback = WithoutTrailingSlash(std::move(url)); }
void MakerHosts::Reset() { State() = Hosts{}; }

} // namespace Orvanta
