#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace device {

// What the device says about itself. The identifier is made once per installation and kept in a file
// readable by its owner only (without a file, once per run). Model and system come from uname and
// /etc/os-release. Each can be set by a test, none included (the device gives no answer).
class SystemInfo {
public:
    SystemInfo() = delete;

    // Reads the identifier from `path`, or makes one and writes it there.
    static void UseIdentifierFile(const std::filesystem::path& path);
    // The identifier file beside the preference store in the user's data folder.
    static std::filesystem::path DefaultIdentifierPath();

    static std::optional<std::string> deviceUniqueIdentifier();
    static std::optional<std::string> deviceModel();
    static std::optional<std::string> operatingSystem();

    static void SetDeviceUniqueIdentifier(std::optional<std::string> id);
    static void SetDeviceModel(std::optional<std::string> model);
    static void SetOperatingSystem(std::optional<std::string> description);
    // Forgets the overrides and the identifier (tests).
    static void Reset();
};

} // namespace device
