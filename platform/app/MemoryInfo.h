#pragma once
#include "platform/app/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// The device memory plugin: one reading of the total and the used memory, in whole gigabytes (rounded),
// from /proc/meminfo (used = total - available). A test can point it at another file or make it fail.
class MemoryInfo {
public:
    static constexpr std::string_view kPluginName = "MemoryInfo";

    struct Reading {
        std::int64_t totalGb = 0;
        std::int64_t usedGb = 0;
    };

    MemoryInfo() = delete;

    static Result<Reading> Read();
    // Readings taken since the start (or the last Reset).
    static int reads();

    static void SetSource(std::filesystem::path path);
    // Every reading fails with this message; none reads again.
    static void SetFailure(std::optional<std::string> message);
    static void Reset();
};

} // namespace device
