#pragma once
#include "platform/json/Value.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// A record of every call the stand-in services receive, one JSON object per line, for tests and the
// headless run to check what the game asked for. Off until Open() is called. Each line holds "kind",
// "frame" and the caller's fields. Callers never pass tokens or passwords; as a safety net any field
// whose name mentions a token, password, secret or authorization is replaced by "<redacted>".
class Journal {
public:
    Journal() = delete;

    // Appends to the file (created readable by its owner only). False, with an error logged, when it
    // cannot be opened; the journal then stays off.
    [[nodiscard]] static bool Open(const std::filesystem::path& path);
    static void Close();
    static bool IsOpen();

    // One line: {"kind": kind, "frame": <frame count>, ...fields}. Main thread only; nothing when closed.
    static void Record(std::string_view kind, const json::Value& fields = json::Value::object());

    // A web request as the journal keeps it: the method, the URL's path without host or query, and the
    // header names without their values.
    static void RecordWebRequest(std::string_view method, std::string_view url, const std::vector<std::string>& headerNames);
};

} // namespace services
