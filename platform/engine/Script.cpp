/*
 * Ties routines and timed calls to the script that started them and hands them to the Engine,
 * which holds the lists. A routine's first stretch runs inside StartRoutine itself, before the
 * caller gets its handle.
 */
#include "platform/engine/Script.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

RoutineHandle Script::StartRoutine(Routine routine) {
    auto state = routine.Release();
    if (!state) return {};
    // On refusal the released state dies with this scope, and the coroutine frame with it, so the
    // body never runs.
    if (!gameObject().activeInHierarchy() || IsDestroying()) {
        Log::Warning("Routine not started: " + gameObject().name() + " is inactive");
        return {};
    }
    state->owner = this;
    // The handle is weak: if the body finishes without waiting, it already tests false on return.
    RoutineHandle handle(state);
    Engine::Get().AddRoutine(state);
    state->resuming = true;
    state->handle.resume();
    state->resuming = false;
    return handle;
}

void Script::StopRoutine(const RoutineHandle& handle) {
    if (auto state = handle.State(); state && state->owner == this) {
        // Only marks the state, so a routine may stop itself from within its own body.
        state->stopped = true;
        if (state->wait.child) state->wait.child->stopped = true;
    }
}

void Script::StopAllRoutines() { Engine::Get().StopRoutinesOf(*this); }

void Script::Invoke(const std::string& name, float delaySeconds, std::function<void()> fn) {
    Engine::Get().AddInvoke(*this, name, delaySeconds, 0.0, std::move(fn));
}

void Script::InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds, std::function<void()> fn) {
    // Zero, negative or NaN becomes 0.0, the same value Invoke passes.
    Engine::Get().AddInvoke(*this, name, delaySeconds, repeatSeconds > 0.0f ? repeatSeconds : 0.0, std::move(fn));
}

void Script::CancelInvoke(const std::string& name) { Engine::Get().CancelInvokes(*this, &name); }

void Script::CancelInvoke() { Engine::Get().CancelInvokes(*this, nullptr); }

bool Script::IsInvoking(const std::string& name) const { return Engine::Get().IsInvoking(*this, name); }

void Script::OnBehaviourEnabledChanged() {
    // On an inactive object the flag changes but there is nothing to switch on or off yet.
    if (!Engine::Exists() || !gameObject().activeInHierarchy()) return;
    if (enabled())
        Engine::Get().ActivateScript(*this);
    else
        Engine::Get().DeactivateScript(*this);
}

} // namespace engine
