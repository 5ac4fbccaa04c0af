#pragma once
#include <string>
#include <string_view>

namespace Orvanta {

// Rules for links and names that arrive from outside (push messages) before anything is opened, launched
// or spliced into a link.
class SafeLinks {
public:
    SafeLinks() = delete;

    // An "https://" link (scheme in any case) with a host, and no spaces or control characters.
    static bool IsHttpsLink(std::string_view url);
    // A package name or store identifier: [A-Za-z0-9._]+.
    static bool IsPackageName(std::string_view name);
    // Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string PercentEncode(std::string_view value);
    // An outside text for a log line: control characters escaped, cut at `maxBytes`.
    static std::string ForLog(std::string_view text, std::size_t maxBytes = 200);
};

} // namespace Orvanta
