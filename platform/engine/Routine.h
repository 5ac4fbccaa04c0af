#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Script;

// Something a routine can wait for that finishes on its own (a scene load, a web request ...).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, UnscaledSeconds, Until, While, PhysicsStep, EndOfFrame, Child, Operation };
    Kind kind = Kind::None;
    long waitFrame = 0;                    // frame in which the wait began
    double until = 0.0;                    // time to resume at, for the seconds kinds
    std::function<bool()> predicate;       // Until / While
    std::shared_ptr<struct RoutineState> child;
    std::shared_ptr<const AsyncOperation> operation;
};

struct RoutineState {
    std::coroutine_handle<> handle;
    RoutineWait wait;
    bool done = false;
    bool stopped = false;
    bool resuming = false;
    Script* owner = nullptr;
    ~RoutineState();
};

// Handle to a running routine; tests false once it has finished or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}
    bool IsRunning() const {
        auto s = _state.lock();
        return s && !s->done && !s->stopped;
    }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<RoutineState> State() const { return _state.lock(); }

private:
    std::weak_ptr<RoutineState> _state;
};

// The return type of a routine coroutine:
//   engine::Routine Blink() { for (;;) { co_await engine::WaitForSeconds(0.5f); Toggle(); } }
// Start it with Script::StartRoutine(Blink()). It runs at once up to its first wait.
// g++ 12 destroys a lambda temporary that captures by value inside a co_await expression twice:
// name such a predicate first (`auto done = [op] {...}; co_await WaitUntil(done);`).
// scripts/check-coroutines refuses the unsafe form.
class Routine {
public:
    struct promise_type {
        // Owned by the Routine object, then by the scheduler; alive whenever the body runs.
        RoutineState* state = nullptr;
        Routine get_return_object() {
            auto owned = std::make_shared<RoutineState>();
            owned->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state = owned.get();
            return Routine(std::move(owned));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Routine(Routine&& other) noexcept : _state(std::move(other._state)) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    // Waiting for another routine: it is started under the same owner and this one resumes when
    // it has finished.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<promise_type> waiting);
    void await_resume() const noexcept {}

    std::shared_ptr<RoutineState> Release() { return std::move(_state); }

private:
    explicit Routine(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}
    std::shared_ptr<RoutineState> _state;
};

// Awaitables.
struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

RoutineAwaiter NextFrame();
RoutineAwaiter WaitForSeconds(float seconds);          // scaled time
RoutineAwaiter WaitForSecondsRealtime(float seconds);  // unscaled time
RoutineAwaiter WaitUntil(std::function<bool()> predicate);
RoutineAwaiter WaitWhile(std::function<bool()> predicate);
RoutineAwaiter WaitForPhysicsStep();
RoutineAwaiter WaitForEndOfFrame();
RoutineAwaiter WaitFor(std::shared_ptr<const AsyncOperation> operation);

} // namespace engine
