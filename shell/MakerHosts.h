#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// The maker's own hosts (scheme, host, optional port): the configuration host and the feedback host.
// Constants of the build, overridable by setting (a local stand-in, tests). A trailing '/' is dropped.
class MakerHosts {
public:
    MakerHosts() = delete;

    static constexpr std::string_view kDefaultConfigHost = "https://config.orvanta.example";
    static constexpr std::string_view kDefaultFeedbackHost = "https://feedback.orvanta.example";

    static const std::string& ConfigHost();
    static const std::string& FeedbackHost();
    static void SetConfigHost(std::string url);
    static void SetFeedbackHost(std::string url);
    // Both back to the constants.
    static void Reset();
};

} // namespace Orvanta
