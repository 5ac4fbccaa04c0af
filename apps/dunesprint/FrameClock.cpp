#include "apps/dunesprint/FrameClock.h"

#include <thread>

namespace app {

WallClock::WallClock(float targetFramesPerSecond)
    : _period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFramesPerSecond))),
      _last(Clock::now()),
      _next(_last + _period) {}

float WallClock::NextFrame() {
    std::this_thread::sleep_until(_next);
    auto now = Clock::now();
    float delta = std::chrono::duration<float>(now - _last).count();
    _last = now;
    _next += _period;
    if (_next < now) _next = now + _period;  // fell behind: do not try to catch up in a burst
    return delta;
}

} // namespace app
