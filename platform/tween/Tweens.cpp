/*
 * Builds tweens from a getter, a setter and an end value, and hands them to the tween system. The
 * factories for transforms wrap the transform's accessors in lambdas and pass the transform on as
 * the target. Register then sets the duration, ties the target and adds the tween, which starts
 * running in a later frame, so callers can still chain settings on the returned handle.
 */
#include "platform/tween/Tweens.h"

#include "platform/engine/Transform.h"
#include "platform/tween/PropertyTween.h"
#include "platform/tween/ShakeTween.h"
#include "platform/tween/TweenSystem.h"

#include <memory>

namespace tween {
namespace {

template <class Core>
Tween Register(std::shared_ptr<Core> core, float duration, engine::Object* target) {
    // Negative and NaN durations both fail the comparison and become 0.
    core->duration = duration > 0.0f ? duration : 0.0f;
    Tween tween(core);
    if (target) tween.SetTarget(*target);
    TweenSystem::Get().Add(core);
    return tween;
}

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
template <class T>
Tween MakeProperty(std::function<T()> getter, std::function<void(T)> setter, T to, float duration,
                   engine::Object* target) {
    return Register(std::make_shared<detail::PropertyTween<T>>(std::move(getter), std::move(setter), to), duration,
                    target);
}

} // namespace

Tween Tweens::Scale(engine::Transform& transform, engine::Vector3 to, float duration) {
    // The lambdas keep a raw pointer. Passing the same transform as target is what stops the tween
    // before they could run on a destroyed one.
    engine::Transform* t = &transform;
    return MakeProperty<engine::Vector3>([t] { return t->localScale(); }, [t](engine::Vector3 v) { t->SetLocalScale(v); },
                                         to, duration, t);
}

Tween Tweens::Scale(engine::Transform& transform, float uniform, float duration) {
    return Scale(transform, engine::Vector3{uniform, uniform, uniform}, duration);
}

Tween Tweens::LocalMove(engine::Transform& transform, engine::Vector3 to, float duration) {
    engine::Transform* t = &transform;
    return MakeProperty<engine::Vector3>([t] { return t->localPosition(); },
                                         [t](engine::Vector3 v) { t->SetLocalPosition(v); }, to, duration, t);
}

Tween Tweens::Move(engine::Transform& transform, engine::Vector3 worldTo, float duration) {
    engine::Transform* t = &transform;
    return MakeProperty<engine::Vector3>([t] { return t->position(); }, [t](engine::Vector3 v) { t->SetPosition(v); },
                                         worldTo, duration, t);
}

Tween Tweens::ShakePosition(engine::Transform& transform, float duration, engine::Vector3 strength, int vibrato,
                            bool fadeOut) {
    // The shake reads and writes the local position, so the parent can move meanwhile without
    // disturbing it.
    engine::Transform* t = &transform;
    auto core = std::make_shared<detail::ShakeTween<engine::Vector3>>(
        [t] { return t->localPosition(); }, [t](engine::Vector3 v) { t->SetLocalPosition(v); }, strength, vibrato,
        fadeOut);
    return Register(core, duration, t);
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    auto core = std::make_shared<detail::PropertyTween<float>>(nullptr, std::move(onValue), to);
    // There is no getter to read a start value from, so it is given here. With no target either,
    // whatever onValue captures must outlive the tween or the caller must kill it.
    core->SetFrom(from);
    return Register(core, duration, nullptr);
}

// Not tied to an object, so Kill by target never finds it and both functions must stay callable
// while it runs.
Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return MakeProperty<float>(std::move(getter), std::move(setter), to, duration, nullptr);
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> callback) {
    // A tween that shows nothing: the wait is its delay and the callback its completion.
    // DelayedCall(2, f) has a delay of 2 and a duration of 0, so f runs once the 2 seconds have
    // passed.
    auto core = std::make_shared<detail::PropertyTween<float>>(nullptr, nullptr, 0.0f);
    Tween tween = Register(core, 0.0f, nullptr);
    tween.SetDelay(seconds).SetEase(Ease::Linear).OnComplete(std::move(callback));
    return tween;
}

int Tweens::Kill(const engine::Object& target, bool complete) { return TweenSystem::Get().Kill(target, complete); }

bool Tweens::IsTweening(const engine::Object& target) { return TweenSystem::Get().IsTweening(target); }

} // namespace tween
