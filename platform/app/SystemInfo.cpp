/*
 * Answers who and what the device is: a lasting identifier, the model and the system description.
 * A value set by a test wins over the real one in each query. UseIdentifierFile should run before
 * the identifier is first read, since otherwise a temporary one is made up and later replaced.
 * Model and system are read from the machine on every call.
 */
#include "platform/app/SystemInfo.h"

#include "platform/engine/Log.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace device {
namespace {

// The flag tells "overridden with no value" apart from "not overridden", which the optional alone
// could not.
struct Override {
    bool set = false;
    std::optional<std::string> value;
};

struct InfoState {
    std::optional<std::string> identifier;
    Override id;
    Override model;
    Override os;
};

InfoState& State() {
    static InfoState state;
    return state;
}

std::string NewIdentifier() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::string id;
    // 32 hex digits of 4 bits each give 128 bits, in the same form that IsIdentifier accepts.
    for (int i = 0; i < 32; ++i) id += kDigits[device() % 16];
    return id;
}

bool IsIdentifier(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Unquote(std::string value) {
    // At least two characters are needed, so a lone quote is not taken as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace

void SystemInfo::UseIdentifierFile(const std::filesystem::path& path) {
    auto& s = State();
    {
        // The inner scope closes the stream before the same path is opened for writing below.
        std::ifstream in(path);
        std::string line;
        // getline drops the newline that is written after the identifier, so a stored one is 32
        // characters here. A missing, empty or malformed file leads to a new identifier.
        if (in && std::getline(in, line) && IsIdentifier(line)) {
            s.identifier = line;
            return;
        }
    }
    std::string id = NewIdentifier();
    // Set before the file is written, so this run has an identifier even if storing it fails.
    s.identifier = id;
    std::error_code ec;
    // With an error code, a failure here does not throw; it shows when the file cannot be opened.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Mode 0600 gives a newly created file to its owner alone; an existing file keeps its mode.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string text = id + "\n";
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        engine::Log::Warning("Device identifier not stored at " + path.string() + "; a new one comes with every run");
    }
    if (fd >= 0) ::close(fd);
}

std::filesystem::path SystemInfo::DefaultIdentifierPath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "dunesprint" / "device-id";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "dunesprint" / "device-id";
    return "dunesprint-device-id";
}

std::optional<std::string> SystemInfo::deviceUniqueIdentifier() {
    auto& s = State();
    if (s.id.set) return s.id.value;
    // Without an identifier file, one is made on first use and kept, so repeated calls agree.
    if (!s.identifier) s.identifier = NewIdentifier();
    return s.identifier;
}

std::optional<std::string> SystemInfo::deviceModel() {
    auto& s = State();
    if (s.model.set) return s.model.value;
    utsname u{};
    if (::uname(&u) != 0) return std::nullopt;
    return std::string(u.sysname) + " " + u.machine;
}

std::optional<std::string> SystemInfo::operatingSystem() {
    auto& s = State();
    if (s.os.set) return s.os.value;
    std::string name;
    std::ifstream release("/etc/os-release");
    std::string line;
    while (release && std::getline(release, line)) {
        if (line.starts_with("PRETTY_NAME=")) {
            // 12 is the length of "PRETTY_NAME=", leaving just the value, which may be quoted.
            name = Unquote(line.substr(12));
            break;
        }
    }
    utsname u{};
    if (::uname(&u) == 0) {
        std::string kernel = std::string(u.sysname) + " " + u.release;
        // The name "Example 1" with kernel "Linux 6.1" becomes "Example 1 (Linux 6.1)". Either
        // part can stand alone when the other is unavailable.
        name = name.empty() ? kernel : name + " (" + kernel + ")";
    }
    if (name.empty()) return std::nullopt;
    return name;
}

void SystemInfo::SetDeviceUniqueIdentifier(std::optional<std::string> id) { State().id = {true, std::move(id)}; }
void SystemInfo::SetDeviceModel(std::optional<std::string> model) { State().model = {true, std::move(model)}; }
void SystemInfo::SetOperatingSystem(std::optional<std::string> description) { State().os = {true, std::move(description)}; }

void SystemInfo::Reset() { State() = {}; }

} // namespace device
