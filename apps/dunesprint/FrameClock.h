#pragma once
#include <chrono>

namespace app {

// Where the frame loop gets its frame times: the wall clock (paced to the target rate) or a
// stepped clock that hands out exactly 1/60 s per frame as fast as the machine goes.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds of real time for the next frame; may wait to keep the pace.
    virtual float NextFrame() = 0;
};

class SteppedClock final : public FrameClock {
public:
    explicit SteppedClock(float secondsPerFrame = 1.0f / 60.0f) : _step(secondsPerFrame) {}
    float NextFrame() override { return _step; }

private:
    float _step;
};

class WallClock final : public FrameClock {
public:
    explicit WallClock(float targetFramesPerSecond = 60.0f);
    float NextFrame() override;

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration _period;
    Clock::time_point _last;
    Clock::time_point _next;
};

} // namespace app
