#pragma once
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCore.h"

#include <functional>
#include <memory>

namespace engine {
class Object;
}

namespace tween {

// Handle to a tween or sequence. Copies refer to the same tween. A tween starts playing in the frame after
// it was made (after its delay), reads its start value then, and is forgotten by the tween system once it
// completes or is killed. The setters are meant for the moment of creation:
//   tween::Tweens::Scale(transform, 1.0f, 0.3f).SetEase(tween::Ease::OutBack).OnComplete([] { ... });
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops -1: endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Real time instead of game time (ignores the time scale).
    Tween& SetUnscaledTime(bool unscaled = true);
    // Ties the tween to an object: it stops quietly once the object is destroyed, and Kill(object) finds it.
    Tween& SetTarget(engine::Object& target);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    // Stops it where it stands; with `complete` it first jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // Neither completed nor killed (also while waiting for its start).
    bool IsActive() const { return _core && _core->IsActive(); }
    bool IsPlaying() const { return IsActive() && _core->started && !_core->paused; }
    bool IsComplete() const { return _core && _core->completed; }
    explicit operator bool() const { return IsActive(); }
    // Seconds of one loop, or of all loops (infinity when endless).
    float Duration(bool includeLoops = true) const;
    // Seconds since it started.
    float Elapsed() const { return _core ? static_cast<float>(_core->elapsed) : 0.0f; }

    const std::shared_ptr<detail::TweenCore>& Core() const { return _core; }

protected:
    std::shared_ptr<detail::TweenCore> _core;
};

} // namespace tween
