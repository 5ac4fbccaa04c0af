/*
 * Drives root tweens once per engine frame. Get makes the system inside a component on a hidden
 * object, and that component adds it to the engine and later removes it. Add puts tweens in a
 * shared list, the kill methods stop them but leave them listed, and OnFrame steps the running
 * ones and then erases the rest. Loops that can run callbacks go over a copy of the list.
 */
#include "platform/tween/TweenSystem.h"

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenCore.h"

#include <algorithm>

namespace tween {
namespace {

// Ties the system's lifetime to the engine: destroyed with the engine's objects.
class TweenSystemHolder final : public engine::Component {
public:
    TweenSystemHolder() { engine::Engine::Get().AddSystem(system); }
    ~TweenSystemHolder() override {
        if (engine::Engine::Exists()) engine::Engine::Get().RemoveSystem(system);
    }
    TweenSystem system;
};

// The static reference can outlive the object it points to, so Get tests it on each call.
engine::Ref<TweenSystemHolder>& Holder() {
    static engine::Ref<TweenSystemHolder> holder;
    return holder;
}

} // namespace

TweenSystem& TweenSystem::Get() {
    if (!engine::Engine::Exists()) {
        // Without an engine nothing runs: tweens made now are kept here and never advance.
        static TweenSystem orphan;
        return orphan;
    }
    auto& holder = Holder();
    if (!holder) {
        auto& object = engine::Engine::Get().CreateObject("[Tweens]");
        engine::Engine::KeepAcrossLoads(object);
        holder = engine::Ref<TweenSystemHolder>(&object.AddComponent<TweenSystemHolder>());
    }
    return holder->system;
}

TweenSystem::~TweenSystem() {
    // Handles held elsewhere must not look alive once nothing drives them.
    for (auto& t : _tweens) t->killed = true;
}

void TweenSystem::Add(std::shared_ptr<detail::TweenCore> tween) {
    if (!tween) return;
    // A tween added in frame 10 is skipped by OnFrame in frame 10 and first steps in frame 11, so
    // settings chained after Add still count.
    tween->createdFrame = engine::Time::frameCount();
    _tweens.push_back(std::move(tween));
}

int TweenSystem::Kill(const engine::Object& target, bool complete) {
    int count = 0;
    // Completing a tween runs its callbacks, which may add tweens and reallocate the list.
    auto snapshot = _tweens;
    for (auto& t : snapshot) {
        if (t->nested || !t->IsActive() || !t->hasTarget || t->target.Get() != &target) continue;
        t->Kill(complete);
        ++count;
    }
    return count;
}

void TweenSystem::KillAll(bool complete) {
    auto snapshot = _tweens;
    // A tween whose target is gone is killed without completing, as the jump to the end would
    // write to that target.
    for (auto& t : snapshot)
        if (!t->nested) t->Kill(complete && t->TargetAlive());
}

bool TweenSystem::IsTweening(const engine::Object& target) const {
    return std::any_of(_tweens.begin(), _tweens.end(), [&](const auto& t) {
        return !t->nested && t->IsActive() && t->hasTarget && t->target.Get() == &target;
    });
}

std::size_t TweenSystem::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) {
        return !t->nested && t->IsActive() && t->TargetAlive();
    }));
}

void TweenSystem::OnFrame() {
    const long frame = engine::Time::frameCount();
    // Callbacks may add or kill tweens: work on a snapshot, drop the finished ones afterwards.
    auto snapshot = _tweens;
    for (auto& t : snapshot) {
        // Tested again at each turn, since a callback earlier in this loop may have killed the
        // tween.
        if (t->nested || !t->IsActive()) continue;
        if (!t->TargetAlive()) {
            t->killed = true;
            continue;
        }
        if (t->createdFrame == frame) continue;
        double step = t->unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        t->Step(step);
    }
    // Erases from the live list, so tweens added by callbacks stay. Nested ones go because their
    // sequence drives them.
    std::erase_if(_tweens, [](const auto& t) { return t->nested || !t->IsActive(); });
}

} // namespace tween
