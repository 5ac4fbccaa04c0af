/*
 * Runs the life of a tween: waiting, beginning, moving and ending. Step adds frame time and, once
 * the delay is over, calls Begin and then either GotoElapsed or Finish; both lead to
 * ApplyPosition, which the derived classes supply. Callbacks may kill the tween, hence the
 * repeated IsActive checks.
 */
#include "platform/tween/TweenCore.h"

#include <cmath>

namespace tween::detail {

double TweenCore::TotalDuration() const {
    if (Endless()) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * (loops < 1 ? 1 : loops);
}

void TweenCore::Begin() {
    if (started) return;
    // Set first, so onStart may complete the tween without beginning it again.
    started = true;
    Capture();
    if (onStart) onStart();
}

double TweenCore::PositionInLoop(double seconds, long& loop) const {
    if (duration <= 0.0f) {
        loop = 0;
        return 0.0;
    }
    const double d = duration;
    loop = static_cast<long>(std::floor(seconds / d));
    if (loop < 0) loop = 0;
    double position = seconds - static_cast<double>(loop) * d;
    if (position > d) position = d;
    // Yoyo with d = 2: at 2.5 s the loop is 1 and 0.5 becomes 1.5.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) position = d - position;
    return position;
}

void TweenCore::GotoElapsed(double seconds) {
    long loop = 0;
    double position = PositionInLoop(seconds, loop);
    if (loop != _loop) {
        // Close the loop that was left, so nothing at its end is skipped by a long frame.
        bool backwards = loopType == LoopType::Yoyo && _loop % 2 == 1;
        // With a restarting 1 s loop, going from 0.9 to 1.1 applies 1.0 here and 0.1 below.
        ApplyPosition(backwards ? 0.0 : duration);
        _loop = loop;
        OnLoopBegins();
    }
    ApplyPosition(duration <= 0.0f ? 0.0 : position);
}

void TweenCore::GotoEnd() {
    if (Endless()) {
        ApplyPosition(duration);
        return;
    }
    long last = (loops < 1 ? 1 : loops) - 1;
    if (last != _loop) {
        bool backwards = loopType == LoopType::Yoyo && _loop % 2 == 1;
        ApplyPosition(backwards ? 0.0 : duration);
        _loop = last;
        OnLoopBegins();
    }
    // A yoyo with an even loop count finishes where it started.
    bool backwards = loopType == LoopType::Yoyo && last % 2 == 1;
    ApplyPosition(backwards ? 0.0 : duration);
}

void TweenCore::Finish() {
    if (!IsActive()) return;
    if (!started) Begin();
    if (!IsActive()) return;
    GotoEnd();
    if (onUpdate && IsActive()) onUpdate();
    if (!IsActive()) return;
    // Set before onComplete, so a Kill from that callback finds the tween inactive and returns.
    completed = true;
    if (onComplete) onComplete();
}

void TweenCore::Step(double seconds) {
    if (!IsActive() || paused) return;
    if (!started) {
        delayElapsed += seconds;
        if (delayElapsed < delay) return;
        // Time beyond the delay is not lost: 0.4 waited, a 0.2 frame and a 0.5 delay leave 0.1 to
        // play.
        seconds = delayElapsed - delay;
        Begin();
        if (!IsActive() || !TargetAlive()) return;
    }
    elapsed += seconds;
    if (elapsed >= TotalDuration()) {
        Finish();
        return;
    }
    GotoElapsed(elapsed);
    if (onUpdate && IsActive()) onUpdate();
}

void TweenCore::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        Finish();
    }
    killed = true;
}

} // namespace tween::detail
