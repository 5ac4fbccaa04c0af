/*
 * Forwards handle calls to the shared core, so a change made through one copy is seen by the
 * others. Calls on an empty handle do nothing, and the setters return the handle for chaining.
 */
#include "platform/tween/Tween.h"

#include "platform/engine/Object.h"

#include <limits>

namespace tween {

Tween& Tween::SetEase(Ease ease) {
    if (_core) _core->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A negative or NaN delay becomes 0.
    if (_core) _core->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (_core) {
        // Any negative count becomes -1 (endless) and 0 becomes a single loop.
        _core->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        _core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (_core) _core->unscaledTime = unscaled;
    return *this;
}

Tween& Tween::SetTarget(engine::Object& target) {
    if (_core) {
        _core->target = engine::Ref<engine::Object>(&target);
        // Tells a tween that was never tied to an object from one that was.
        _core->hasTarget = true;
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
    if (_core) _core->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (_core) _core->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_core) _core->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // With the target gone the tween is only stopped: it does not jump to its end and OnComplete
    // is not called.
    if (_core) _core->Kill(complete && _core->TargetAlive());
}

void Tween::Pause() {
    if (_core) _core->paused = true;
}

void Tween::Play() {
    if (_core) _core->paused = false;
}

float Tween::Duration(bool includeLoops) const {
    if (!_core) return 0.0f;
    if (!includeLoops) return _core->duration;
    // The delay is not part of either figure.
    double total = _core->TotalDuration();
    return total == std::numeric_limits<double>::infinity() ? std::numeric_limits<float>::infinity()
                                                             : static_cast<float>(total);
}

} // namespace tween
