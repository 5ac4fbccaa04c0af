#pragma once
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <limits>
#include <memory>

namespace tween {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs backwards
};

namespace detail {

// The state and timing shared by every tween and sequence. Driven by the tween system on the main thread;
// a tween inside a sequence is driven by its sequence.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // ---- settings (before the tween starts)
    float duration = 0.0f;  // seconds of one loop
    float delay = 0.0f;     // seconds before the start
    int loops = 1;          // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool unscaledTime = false;
    engine::Ref<engine::Object> target;
    bool hasTarget = false;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    // ---- state
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool paused = false;
    bool nested = false;    // owned by a sequence
    long createdFrame = 0;  // the first step comes in the next frame
    double delayElapsed = 0.0;
    double elapsed = 0.0;   // seconds since the start, loops included

    bool IsActive() const { return !killed && !completed; }
    // A tween whose target object is gone stops without calling anything.
    bool TargetAlive() const { return !hasTarget || (target && !target->IsDestroying()); }
    bool Endless() const { return loops < 0; }
    // Seconds from the start to the end, loops included; infinity when endless.
    double TotalDuration() const;

    // Advances by `seconds` of its clock, as a root tween. Calls its callbacks.
    void Step(double seconds);
    // Starts it now (reads its start value): the step after the delay, or a sequence reaching it.
    void Begin();
    // Puts it at `seconds` since its start, loops included, without calling onUpdate.
    void GotoElapsed(double seconds);
    // Puts it at its final position (the end of the last loop).
    void GotoEnd();
    // Ends it at its final position and calls onUpdate and onComplete, unless already over.
    void Finish();
    // Stops it; with `complete`, first jumps to the end and calls onComplete.
    void Kill(bool complete);

protected:
    // Reads the start value from the target.
    virtual void Capture() {}
    // Shows `position` seconds into one loop, 0..duration, eased by the implementation.
    virtual void ApplyPosition(double position) = 0;
    // A new loop begins (restart loops of a sequence re-arm their callbacks).
    virtual void OnLoopBegins() {}
    // Index of the loop being played, from 0.
    long CurrentLoop() const { return _loop; }
    // Whether the loop being played runs backwards (odd loops of a yoyo).
    bool PlayingBackwards() const { return loopType == LoopType::Yoyo && _loop % 2 == 1; }

private:
    double PositionInLoop(double seconds, long& loop) const;
    long _loop = 0;
};

} // namespace detail
} // namespace tween
