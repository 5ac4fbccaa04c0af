/*
 * Gives the current wall time, or the fixed time if one is set, and turns a time into a local
 * weekday.
 */
#include "platform/app/LocalClock.h"

#include <ctime>

namespace device {
namespace {
std::optional<LocalClock::TimePoint> g_now;
}

LocalClock::TimePoint LocalClock::Now() { return g_now ? *g_now : std::chrono::system_clock::now(); }

int LocalClock::LocalWeekday(TimePoint t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    // Fills the caller's own tm instead of the static buffer that localtime shares.
    localtime_r(&seconds, &local);
    return local.tm_wday;
}

void LocalClock::SetNow(std::optional<TimePoint> now) { g_now = now; }

} // namespace device
