#include "platform/engine/Engine.h"

#include "platform/engine/EngineImpl.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Script.h"
#include "platform/engine/System.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>

// The engine itself and its frame loop, with the routines and timers it resumes.
namespace engine {
namespace {
Engine* g_engine = nullptr;
} // namespace

Engine::Engine() : _impl(std::make_unique<Impl>()) {
    assert(!g_engine && "one engine at a time");
    g_engine = this;
    Time::_deltaTime = Time::_unscaledDeltaTime = 0.0f;
    Time::_time = Time::_unscaledTime = Time::_fixedTime = 0.0;
    Time::_timeScale = 1.0f;
    Time::_frameCount = 0;
    Time::_inFixedStep = false;
    _keptScene = std::make_unique<Scene>("KeptAcrossLoads", -1);
    _keptScene->_loaded = true;
    _keptScene->_handle = _impl->nextSceneHandle++;
    // Objects created before any scene load go to an untitled scene.
    auto untitled = std::make_unique<Scene>("Untitled", -1);
    untitled->_loaded = true;
    untitled->_handle = _impl->nextSceneHandle++;
    _impl->active = untitled.get();
    _impl->scenes.push_back(std::move(untitled));
}

Engine::~Engine() {
    Quit();
    g_engine = nullptr;
}

Engine& Engine::Get() {
    assert(g_engine && "no engine");
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::AddSystem(System& system) {
    if (std::find(_impl->systems.begin(), _impl->systems.end(), &system) == _impl->systems.end())
        _impl->systems.push_back(&system);
}

void Engine::RemoveSystem(System& system) { std::erase(_impl->systems, &system); }

// ---------------------------------------------------------------- routines and timers

void Engine::AddRoutine(std::shared_ptr<RoutineState> state) { _impl->routines.push_back(std::move(state)); }

void Engine::StopRoutinesOf(const Script& owner) {
    for (auto& r : _impl->routines)
        if (r->owner == &owner) r->stopped = true;
}

namespace {
bool ShouldResume(const RoutineState& r, RoutineWait::Kind phase) {
    const RoutineWait& w = r.wait;
    if (r.done || r.stopped || r.resuming) return false;
    if (phase == RoutineWait::Kind::PhysicsStep || phase == RoutineWait::Kind::EndOfFrame) return w.kind == phase;
    // Frame phase: a wait that began in this frame is looked at from the next one.
    if (w.waitFrame >= Time::frameCount()) return false;
    switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::ScaledSeconds: return Time::timeAsDouble() >= w.until;
    case RoutineWait::Kind::UnscaledSeconds: return Time::unscaledTimeAsDouble() >= w.until;
    case RoutineWait::Kind::Until: return w.predicate();
    case RoutineWait::Kind::While: return !w.predicate();
    case RoutineWait::Kind::Child: return !w.child || w.child->done || w.child->stopped;
    case RoutineWait::Kind::Operation: return !w.operation || w.operation->isDone();
    default: return false;
    }
}
} // namespace

void Engine::ResumeRoutines(int phaseKind) {
    auto phase = static_cast<RoutineWait::Kind>(phaseKind);
    // Routines started while this runs are looked at next time.
    std::size_t count = _impl->routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The list owns it while it is only looked at; a copy keeps it alive while it runs.
        if (!ShouldResume(*_impl->routines[i], phase)) continue;
        auto state = _impl->routines[i];
        if (state->owner && (!Ref<Script>(state->owner) || state->owner->IsDestroying())) {
            state->stopped = true;
            continue;
        }
        state->wait = {};
        state->resuming = true;
        state->handle.resume();
        state->resuming = false;
    }
    std::erase_if(_impl->routines, [](const std::shared_ptr<RoutineState>& r) {
        if (r->resuming) return false;
        if (r->stopped && r->wait.child) r->wait.child->stopped = true;
        return r->done || r->stopped;
    });
}

void Engine::AddInvoke(Script& owner, std::string name, double delay, double repeat, std::function<void()> fn) {
    _impl->invokes.push_back({Ref<Script>(&owner), &owner, std::move(name), Time::timeAsDouble() + delay, repeat,
                              std::move(fn), true});
}

void Engine::CancelInvokes(const Script& owner, const std::string* name) {
    for (auto& e : _impl->invokes)
        if (e.ownerKey == &owner && (!name || e.name == *name)) e.live = false;
}

bool Engine::IsInvoking(const Script& owner, const std::string& name) const {
    for (const auto& e : _impl->invokes)
        if (e.live && e.ownerKey == &owner && e.name == name) return true;
    return false;
}

void Engine::RunInvokes() {
    std::size_t count = _impl->invokes.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = _impl->invokes[i];
        if (!e.live) continue;
        if (!e.owner || e.owner->IsDestroying()) {
            e.live = false;
            continue;
        }
        if (Time::timeAsDouble() < e.due) continue;
        if (e.repeat > 0.0)
            e.due += e.repeat;
        else
            e.live = false;
        auto fn = e.fn;  // the entry may move when fn adds invokes
        fn();
    }
    std::erase_if(_impl->invokes, [](const InvokeEntry& e) { return !e.live; });
}

// ---------------------------------------------------------------- frame

void Engine::CompactRunning() {
    if (!_impl->runningHasHoles) return;
    for (std::size_t hook = 0; hook < _impl->hookLists.size(); ++hook) {
        auto& list = _impl->hookLists[hook];
        std::size_t w = 0;
        for (Script* s : list) {
            if (!s) continue;
            s->_hookSlots[hook] = static_cast<int>(w);
            list[w++] = s;
        }
        list.resize(w);
    }
    _impl->runningHasHoles = false;
    _impl->stepOrderFresh = false;
}

// Walks by index: a hook may start, stop or destroy scripts, and one that starts running during the
// walk is called in it. A script whose hook turned out idle leaves the list instead of being called.
// The hook comes as a call rather than a member pointer, so each walk makes a plain virtual call.
// The physics step goes type by type (see Impl::stepOrder): every car's controller, then every
// car's scorer, and so on, so that one type's code is still in the cache for the next car; one that
// starts running during the walk comes after the others.
template <typename Call>
void Engine::DispatchRunning(int hook, Call call) {
    Impl& impl = *_impl;
    auto& list = impl.hookLists[static_cast<std::size_t>(hook)];
    auto visit = [&](std::size_t i) {
        Script* s = list[i];
        if (!s || s->_destroying) return;
        if (s->IsIdle(hook)) {
            LeaveHookList(*s, hook);
            return;
        }
        call(*s);
    };
    std::size_t i = 0;
    if (hook == Script::kPhysicsStepHook) {
        if (!impl.stepOrderFresh || impl.stepOrder.size() != list.size()) {
            // A handful of types: a list beats a map.
            std::vector<const std::type_info*> types;
            std::vector<std::uint32_t> rank(list.size(), 0);
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (!list[k]) continue;
                const std::type_info* t = &typeid(*list[k]);
                auto it = std::find(types.begin(), types.end(), t);
                rank[k] = static_cast<std::uint32_t>(it - types.begin());
                if (it == types.end()) types.push_back(t);
            }
            impl.stepOrder.resize(list.size());
            for (std::size_t k = 0; k < list.size(); ++k) impl.stepOrder[k] = static_cast<std::uint32_t>(k);
            std::stable_sort(impl.stepOrder.begin(), impl.stepOrder.end(),
                             [&rank](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });
            impl.stepOrderFresh = true;
        }
        const std::size_t ordered = impl.stepOrder.size();
        for (std::size_t k = 0; k < ordered; ++k) visit(impl.stepOrder[k]);
        i = ordered;
    }
    for (; i < list.size(); ++i) visit(i);
}

void Engine::RunFrame(float unscaledDeltaSeconds) {
    Impl& impl = *_impl;
    // A system's hook may add another (a sound started mid-step brings up the audio system): walk by
    // index so that the list growing moves nothing under the walk; a new system joins at its next hook.
    auto forEachSystem = [&impl](auto hook) {
        const std::size_t count = impl.systems.size();
        for (std::size_t i = 0; i < count && i < impl.systems.size(); ++i) hook(*impl.systems[i]);
    };
    float unscaled = std::max(0.0f, unscaledDeltaSeconds);
    ++Time::_frameCount;
    Time::_unscaledDeltaTime = unscaled;
    Time::_unscaledTime += unscaled;
    const double fixed = Time::_fixedDeltaTime;
    // Game time and physics agree: a frame advances at most the steps it may run.
    float scaled = std::min(std::min(unscaled, Time::_maximumDeltaTime) * Time::_timeScale,
                            static_cast<float>(Time::maximumStepsPerFrame * fixed));
    Time::_deltaTime = scaled;
    Time::_time += scaled;

    forEachSystem([](System& s) { s.OnInput(); });
    MainThreadQueue::Drain();
    RunPendingStarts();

    impl.fixedAccumulator += scaled;
    for (int steps = 0; impl.fixedAccumulator >= fixed - 1e-9; ++steps) {
        if (_stopFlag && _stopFlag->load()) {
            _quitRequested = true;
            break;
        }
        if (steps == Time::maximumStepsPerFrame) {
            // Only rounding gets here; carrying it over would grow without end.
            impl.fixedAccumulator = 0.0;
            break;
        }
        impl.fixedAccumulator -= fixed;
        Time::_fixedTime += fixed;
        Time::_inFixedStep = true;
        float frameDelta = Time::_deltaTime;
        Time::_deltaTime = Time::_fixedDeltaTime;
        DispatchRunning(Script::kPhysicsStepHook, [](Script& s) { s.OnPhysicsStep(); });
        forEachSystem([](System& s) { s.OnPhysicsStep(Time::_fixedDeltaTime); });
        ResumeRoutines(static_cast<int>(RoutineWait::Kind::PhysicsStep));
        Time::_deltaTime = frameDelta;
        Time::_inFixedStep = false;
        RunPendingStarts();
    }

    RunPendingStarts();
    DispatchRunning(Script::kFrameHook, [](Script& s) { s.OnFrame(); });
    ResumeRoutines(static_cast<int>(RoutineWait::Kind::NextFrame));
    RunInvokes();
    forEachSystem([](System& s) { s.OnFrame(); });
    DispatchRunning(Script::kAfterFrameHook, [](Script& s) { s.OnAfterFrame(); });
    DispatchRunning(Script::kGuiHook, [](Script& s) { s.OnGui(); });
    ResumeRoutines(static_cast<int>(RoutineWait::Kind::EndOfFrame));
    RunDestroys();
    RunSceneLoads();
    CompactRunning();
    forEachSystem([](System& s) { s.OnEndFrame(); });
}

void Engine::StepFrames(int frames, float unscaledDeltaSeconds) {
    for (int i = 0; i < frames && !_quitRequested; ++i) RunFrame(unscaledDeltaSeconds);
}

void Engine::SetApplicationPaused(bool paused) {
    auto scripts = FindAll<Script>();
    std::vector<Ref<Script>> refs(scripts.begin(), scripts.end());
    for (auto& s : refs)
        if (s && s->_created) s->OnApplicationPause(paused);
}

void Engine::Quit() {
    if (_impl->quitDone) return;
    _impl->quitDone = true;
    _quitRequested = true;
    std::vector<Ref<Script>> scripts;
    auto collect = [&](Scene& scene) {
        for (const auto& o : scene._objects)
            for (auto& s : ScriptsOf(*o)) scripts.push_back(s);
    };
    for (auto& s : _impl->scenes) collect(*s);
    collect(*_keptScene);
    for (auto& s : scripts)
        if (s && s->_created) s->OnApplicationQuit();
    while (!_impl->scenes.empty()) {
        auto owned = std::move(_impl->scenes.back());
        _impl->scenes.pop_back();
        DestroySceneObjects(*owned);
    }
    _impl->active = nullptr;
    DestroySceneObjects(*_keptScene);
    _impl->routines.clear();
    _impl->invokes.clear();
    _impl->destroys.clear();
    _impl->loads.clear();
}

} // namespace engine
