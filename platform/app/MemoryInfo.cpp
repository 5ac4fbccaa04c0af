/*
 * Reads the total and available memory from a meminfo-style file and reports total and used in
 * whole gigabytes. A scripted failure is answered before the file is touched, yet still counts as
 * a reading.
 */
#include "platform/app/MemoryInfo.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace device {
namespace {

struct MemoryState {
    std::filesystem::path source = "/proc/meminfo";
    std::optional<std::string> failure;
    int reads = 0;
};

MemoryState& State() {
    static MemoryState state;
    return state;
}

std::int64_t KibToGb(std::int64_t kib) {
    // The divisor is the number of KiB in a GiB, 1048576: 16303428 KiB is about 15.55 and rounds
    // to 16.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(kib) / (1024.0 * 1024.0)));
}

} // namespace

Result<MemoryInfo::Reading> MemoryInfo::Read() {
    auto& s = State();
    ++s.reads;
    if (s.failure) return Result<Reading>::Fail(*s.failure);
    std::ifstream in(s.source);
    if (!in) return Result<Reading>::Fail("cannot read " + s.source.string());
    // -1 marks a figure not yet found, so a genuine 0 still counts as present.
    std::int64_t total = -1, available = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t value = 0;
        // Lines without a number after the key are skipped rather than failing the reading.
        if (!(fields >> key >> value) || value < 0) continue;
        if (key == "MemTotal:") total = value;
        if (key == "MemAvailable:") available = value;
    }
    if (total < 0 || available < 0 || available > total)
        return Result<Reading>::Fail("no memory figures in " + s.source.string());
    // Used memory is subtracted in KiB and rounded afterwards, so rounding errors do not add up.
    return Result<Reading>::Ok({KibToGb(total), KibToGb(total - available)});
}

void MemoryInfo::SetSource(std::filesystem::path path) { State().source = std::move(path); }
void MemoryInfo::SetFailure(std::optional<std::string> message) { State().failure = std::move(message); }
int MemoryInfo::reads() { return State().reads; }
void MemoryInfo::Reset() { State() = {}; }

} // namespace device
