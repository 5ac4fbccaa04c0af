#pragma once
#include <chrono>
#include <optional>

namespace device {

// The device's calendar clock (wall time, not the game's frame clock). Tests fix "now".
class LocalClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    LocalClock() = delete;

    static TimePoint Now();
    // Day of the week of `t` in the device's local time zone: Sunday = 0 ... Saturday = 6.
    static int LocalWeekday(TimePoint t);

    static void SetNow(std::optional<TimePoint> now);
};

} // namespace device
