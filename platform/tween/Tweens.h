#pragma once
#include "platform/engine/Vector3.h"
#include "platform/tween/Tween.h"

#include <functional>

namespace engine {
class Object;
class Transform;
}

namespace tween {

// Making tweens of engine objects and plain values. Each tween is tied to its object (SetTarget), so it
// stops quietly when the object is destroyed. Durations in seconds; scaled game time unless
// SetUnscaledTime is called.
class Tweens {
public:
    Tweens() = delete;

    static Tween Scale(engine::Transform& transform, engine::Vector3 to, float duration);
    static Tween Scale(engine::Transform& transform, float uniform, float duration);
    static Tween LocalMove(engine::Transform& transform, engine::Vector3 to, float duration);
    static Tween Move(engine::Transform& transform, engine::Vector3 worldTo, float duration);
    // Offsets of up to `strength` (metres, per axis) around the local position, `vibrato` a second.
    static Tween ShakePosition(engine::Transform& transform, float duration, engine::Vector3 strength,
                               int vibrato = 10, bool fadeOut = true);

    // A number from `from` to `to`, handed to `onValue` on every update (the end value last).
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);
    // A number from what `getter` says at the start to `to`.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    // Calls `callback` after `seconds`.
    static Tween DelayedCall(float seconds, std::function<void()> callback);

    // Stops the tweens tied to `target`; with `complete` they first jump to their end.
    static int Kill(const engine::Object& target, bool complete = false);
    static bool IsTweening(const engine::Object& target);
};

} // namespace tween
