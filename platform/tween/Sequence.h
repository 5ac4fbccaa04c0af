#pragma once
#include "platform/tween/Tween.h"

#include <functional>

namespace tween {

// Tweens, waits and callbacks on one timeline, played as one tween (loops, delay, kill and OnComplete
// apply to the whole). A tween placed in a sequence is driven by it and no longer on its own; place
// tweens before the sequence starts. A sequence's own ease defaults to Linear.
//   tween::Sequence s;
//   s.Append(fadeIn).Join(moveIn).AppendInterval(1.2f).Append(fadeOut).Join(moveOut);
//   s.OnComplete([] { ... });
class Sequence : public Tween {
public:
    // A new, empty sequence, registered with the tween system.
    Sequence();

    // At the end of the timeline so far.
    Sequence& Append(const Tween& tween);
    // At the start time of the last tween appended or inserted.
    Sequence& Join(const Tween& tween);
    // At `seconds` from the timeline's start.
    Sequence& Insert(float seconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float seconds, std::function<void()> callback);
};

} // namespace tween
