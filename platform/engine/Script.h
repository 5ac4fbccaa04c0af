#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Routine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Base of every scripted component. The engine calls the hooks in the frame order of the design:
// created (first time the object is active) -> enabled -> started (once, before the first frame;
// never for one destroyed in its creation hook) -> physics step / frame / after frame / GUI ->
// disabled -> destroyed.
class Script : public Behaviour {
public:
    // Routines: C++20 coroutines owned by this component; stopped when it is destroyed or its
    // object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Named delayed and repeating calls, in scaled time (seconds).
    void Invoke(const std::string& name, float delaySeconds, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

protected:
    friend class Engine;
    friend class GameObject;
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStarted() {}
    // The per-frame hooks a script leaves alone say so the first time they run, and the engine
    // stops calling them.
    virtual void OnFrame() { MarkIdle(kFrameHook); }
    virtual void OnAfterFrame() { MarkIdle(kAfterFrameHook); }
    virtual void OnPhysicsStep() { MarkIdle(kPhysicsStepHook); }
    virtual void OnGui() { MarkIdle(kGuiHook); }
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Component& /*otherCollider*/) {}
    virtual void OnTriggerStay(Component& /*otherCollider*/) {}
    virtual void OnTriggerExit(Component& /*otherCollider*/) {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    enum Hook : int { kPhysicsStepHook, kFrameHook, kAfterFrameHook, kGuiHook, kHookCount };
    void MarkIdle(Hook hook) { _idleHooks = static_cast<std::uint8_t>(_idleHooks | (1u << hook)); }
    bool IsIdle(int hook) const { return (_idleHooks >> hook) & 1u; }
    void OnBehaviourEnabledChanged() override;
    std::array<int, kHookCount> _hookSlots{-1, -1, -1, -1};  // slots in the engine's per-hook lists
    std::uint8_t _idleHooks = 0;
    bool _running = false;   // started, enabled and active: in the engine's lists
    bool _created = false;
    bool _started = false;
    bool _startQueued = false;
    bool _enabledHookRan = false;
};

} // namespace engine
