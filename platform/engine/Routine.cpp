/*
 * Turns each co_await in a routine into a RoutineWait stored in that routine's state. The wait
 * functions only fill in an awaiter; the wait begins when await_suspend moves it into the state.
 * Awaiting a Routine instead starts it as a child and parks the parent on it.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"

namespace engine {

RoutineState::~RoutineState() {
    // A finished body stays suspended at its end, so its frame is freed only here. For one stopped
    // midway this also destroys its locals.
    if (handle) handle.destroy();
}

Routine::~Routine() = default;

namespace {
RoutineAwaiter Make(RoutineWait::Kind kind) {
    RoutineAwaiter a;
    a.wait.kind = kind;
    return a;
}
} // namespace

void RoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    wait.waitFrame = Time::frameCount();
    h.promise().state->wait = std::move(wait);
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> waiting) {
    RoutineState* parent = waiting.promise().state;
    auto child = Release();
    // Set before the first resume, since the child may await a routine of its own and pass the
    // owner on.
    child->owner = parent->owner;
    Engine::Get().AddRoutine(child);
    child->resuming = true;
    child->handle.resume();
    child->resuming = false;
    if (child->done) return false;  // finished without waiting: carry on at once
    // Drops what an earlier wait left behind, such as its predicate.
    parent->wait = {};
    parent->wait.kind = RoutineWait::Kind::Child;
    parent->wait.child = std::move(child);
    parent->wait.waitFrame = Time::frameCount();
    return true;
}

RoutineAwaiter NextFrame() { return Make(RoutineWait::Kind::NextFrame); }

RoutineAwaiter WaitForSeconds(float seconds) {
    auto a = Make(RoutineWait::Kind::ScaledSeconds);
    // Counted from this call, not from the co_await. Kept in double because at 262144 seconds a
    // float steps by 0.03.
    a.wait.until = Time::timeAsDouble() + seconds;
    return a;
}

RoutineAwaiter WaitForSecondsRealtime(float seconds) {
    auto a = Make(RoutineWait::Kind::UnscaledSeconds);
    a.wait.until = Time::unscaledTimeAsDouble() + seconds;
    return a;
}

RoutineAwaiter WaitUntil(std::function<bool()> predicate) {
    auto a = Make(RoutineWait::Kind::Until);
    a.wait.predicate = std::move(predicate);
    return a;
}

RoutineAwaiter WaitWhile(std::function<bool()> predicate) {
    auto a = Make(RoutineWait::Kind::While);
    a.wait.predicate = std::move(predicate);
    return a;
}

RoutineAwaiter WaitForPhysicsStep() { return Make(RoutineWait::Kind::PhysicsStep); }

RoutineAwaiter WaitForEndOfFrame() { return Make(RoutineWait::Kind::EndOfFrame); }

RoutineAwaiter WaitFor(std::shared_ptr<const AsyncOperation> operation) {
    auto a = Make(RoutineWait::Kind::Operation);
    a.wait.operation = std::move(operation);
    return a;
}

} // namespace engine
