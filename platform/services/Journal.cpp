/*
 * Writes an append-only log of JSON lines to one process-wide file, guarded by a mutex. Open sets
 * the file, Record builds and flushes one line, and RecordWebRequest reduces a request to loggable
 * parts before passing it to Record. A null file means the journal is off, which is also where a
 * failed open or write leaves it.
 */
#include "platform/services/Journal.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace services {
namespace {

struct JournalState {
    std::mutex mutex;
    std::FILE* file = nullptr;
};

JournalState& State() {
    static JournalState state;
    return state;
}

// Lowercases the name and looks for the words anywhere in it, so "AuthToken" matches through
// "token". Values are not examined: the field "event" with the value "token" is written as it is.
bool LooksSecret(std::string_view name) {
    std::string lower(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::string_view word : {"token", "password", "secret", "authorization"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

bool Journal::Open(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The earlier file is closed before the new one is tried, so a failed open does not leave the
    // old journal running.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    // Opened by descriptor because fopen cannot set the permission bits; the mode applies only
    // when the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::Log::Error("Journal: cannot open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        ::close(fd);
        engine::Log::Error("Journal: cannot open " + path.string());
        return false;
    }
    return true;
}

void Journal::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

bool Journal::IsOpen() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.file != nullptr;
}

void Journal::Record(std::string_view kind, const json::Value& fields) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.file) return;
    json::Value line = json::Value::object();
    line["kind"] = std::string(kind);
    line["frame"] = engine::Time::frameCount();
    if (fields.is_object()) {
        for (const auto& [name, value] : fields.items()) {
            // These two are set above and skipped here, so a caller's field cannot overwrite them.
            if (name == "kind" || name == "frame") continue;
            line[name] = LooksSecret(name) ? json::Value("<redacted>") : value;
        }
    }
    std::string text = json::Dump(line);
    text += '\n';
    // One line per call, flushed at once so a crash loses nothing already recorded.
    if (std::fputs(text.c_str(), s.file) < 0 || std::fflush(s.file) != 0) {
        // Closing makes later calls return at the null check, so a full disk logs one error rather
        // than one per call.
        std::fclose(s.file);
        s.file = nullptr;
        engine::Log::Error("Journal: write failed; journal closed");
    }
}

void Journal::RecordWebRequest(std::string_view method, std::string_view url, const std::vector<std::string>& headerNames) {
    // Skips the work when the journal is off. IsOpen releases the mutex before Record locks it
    // again, which matters because std::mutex is not recursive.
    if (!IsOpen()) return;
    std::string_view path = url;
    if (auto scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        auto slash = path.find('/');
        // With the scheme removed, "host/a/b?x=1" becomes "/a/b?x=1" here and "/a/b" after the
        // next cut; a bare "host" becomes "/".
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    json::Value names = json::Value::array();
    for (const auto& n : headerNames) names.push_back(n);
    Record("web_request", {{"method", std::string(method)}, {"path", std::string(path)}, {"headers", names}});
}

} // namespace services
