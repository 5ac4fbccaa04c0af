#include "platform/engine/Engine.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Script.h"
#include "platform/engine/System.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {
Engine* g_engine = nullptr;

struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due = 0.0;  // scaled time
};

struct InvokeEntry {
    Ref<Script> owner;
    const Script* ownerKey;
    std::string name;
    double due;
    double repeat;
    std::function<void()> fn;
    bool live = true;
};

struct SceneEntry {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};
} // namespace

struct Engine::Impl {
    std::vector<System*> systems;
    std::vector<Script*> running;        // started, enabled and active; null slots compacted later
    std::vector<Ref<Script>> pendingStarts;
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<InvokeEntry> invokes;
    std::vector<PendingDestroy> destroys;
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded, in load order
    Scene* active = nullptr;
    std::vector<SceneEntry> sceneRegistry;
    std::map<std::string, TemplateBuilder, std::less<>> templates;
    std::vector<std::shared_ptr<SceneLoad>> loads;
    int activationSuspended = 0;
    std::vector<Ref<Script>> deferredActivation;
    double fixedAccumulator = 0.0;
    int nextSceneHandle = 1;
    bool quitDone = false;
    bool runningHasHoles = false;

    const SceneEntry* FindScene(int buildIndex) const {
        for (const auto& e : sceneRegistry)
            if (e.buildIndex == buildIndex && buildIndex >= 0) return &e;
        return nullptr;
    }
    const SceneEntry* FindScene(std::string_view name) const {
        for (const auto& e : sceneRegistry)
            if (e.name == name) return &e;
        return nullptr;
    }
};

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

// ---------------------------------------------------------------- lifecycle

void Engine::ActivateScript(Script& s) {
    if (s.IsDestroying() || !s.gameObject().activeInHierarchy()) return;
    if (!s._created) {
        if (_impl->activationSuspended > 0) {
            _impl->deferredActivation.emplace_back(&s);
            return;
        }
        s._created = true;
        Ref<Script> alive(&s);
        s.OnCreated();
        if (!alive || s.IsDestroying()) return;
    }
    if (!s.enabled() || s._enabledHookRan || !s.gameObject().activeInHierarchy()) return;
    s._enabledHookRan = true;
    Ref<Script> alive(&s);
    s.OnEnabled();
    if (!alive || s.IsDestroying() || !s._enabledHookRan) return;
    if (!s._started)
        QueueStart(s);
    else
        RegisterRunning(s);
}

void Engine::DeactivateScript(Script& s) {
    if (!s._enabledHookRan) return;
    s._enabledHookRan = false;
    UnregisterRunning(s);
    s.OnDisabled();
}

namespace {
std::vector<Ref<Script>> ScriptsOf(const GameObject& object) {
    std::vector<Ref<Script>> out;
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<Script*>(c.get())) out.emplace_back(s);
    return out;
}
std::vector<Ref<GameObject>> ChildrenOf(const GameObject& object) {
    std::vector<Ref<GameObject>> out;
    for (Transform* t : object.transform().children()) out.emplace_back(&t->gameObject());
    return out;
}
} // namespace

void Engine::ActivateHierarchy(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& s : ScriptsOf(object))
        if (s) ActivateScript(*s);
    for (auto& child : ChildrenOf(object))
        if (child && child->activeSelf()) ActivateHierarchy(*child);
}

void Engine::DeactivateHierarchy(GameObject& object) {
    for (auto& s : ScriptsOf(object)) {
        if (!s) continue;
        DeactivateScript(*s);
        StopRoutinesOf(*s);
    }
    for (auto& child : ChildrenOf(object))
        if (child && child->activeSelf()) DeactivateHierarchy(*child);
}

void Engine::RegisterRunning(Script& s) {
    if (s._activeIndex >= 0) return;
    s._activeIndex = static_cast<int>(_impl->running.size());
    _impl->running.push_back(&s);
}

void Engine::UnregisterRunning(Script& s) {
    if (s._activeIndex < 0) return;
    _impl->running[static_cast<std::size_t>(s._activeIndex)] = nullptr;
    s._activeIndex = -1;
    _impl->runningHasHoles = true;
}

void Engine::QueueStart(Script& s) {
    if (s._startQueued) return;
    s._startQueued = true;
    _impl->pendingStarts.emplace_back(&s);
}

void Engine::RunPendingStarts() {
    while (!_impl->pendingStarts.empty()) {
        std::vector<Ref<Script>> batch;
        batch.swap(_impl->pendingStarts);
        for (auto& ref : batch)
            if (Script* s = ref.Get()) StartScript(*s);
    }
}

void Engine::StartScript(Script& s) {
    s._startQueued = false;
    if (s._started || s.IsDestroying() || !s._enabledHookRan) return;
    s._started = true;
    Ref<Script> alive(&s);
    s.OnStarted();
    if (alive && !s.IsDestroying() && s._enabledHookRan) RegisterRunning(s);
}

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
        auto state = _impl->routines[i];  // keep alive while it runs
        if (!ShouldResume(*state, phase)) continue;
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

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->gameObject().scene() : GetActiveScene();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject& ref = *object;
    scene._objects.push_back(std::move(object));
    if (parent) {
        ref._transform->_parent = parent;
        parent->_children.push_back(ref._transform);
    }
    return ref;
}

void Engine::MarkDestroying(GameObject& object) {
    object._destroying = true;
    for (const auto& c : object.components()) c->_destroying = true;
    for (Transform* child : object.transform().children()) MarkDestroying(child->gameObject());
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !Exists()) return;
    if (delaySeconds <= 0.0f) MarkDestroying(*object);
    Get()._impl->destroys.push_back({Ref<GameObject>(object), {}, Time::timeAsDouble() + std::max(0.0f, delaySeconds)});
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (!component || !Exists()) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("A transform cannot be destroyed on its own; destroy its object");
        return;
    }
    if (delaySeconds <= 0.0f) component->_destroying = true;
    Get()._impl->destroys.push_back({{}, Ref<Component>(component), Time::timeAsDouble() + std::max(0.0f, delaySeconds)});
}

void Engine::DestroyComponentNow(Component& component) {
    component._destroying = true;
    if (auto* s = dynamic_cast<Script*>(&component)) {
        DeactivateScript(*s);
        bool created = s->_created;
        StopRoutinesOf(*s);
        CancelInvokes(*s, nullptr);
        if (created) s->OnDestroyed();
    }
    component.ReleaseAnchor();
    auto& list = component._gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Engine::DestroyObjectNow(GameObject& object) {
    Ref<GameObject> alive(&object);
    MarkDestroying(object);
    // Children first, so a parent's destroyed hook sees no half-dead children.
    for (auto& child : ChildrenOf(object))
        if (child) DestroyObjectNow(*child);
    if (!alive) return;
    auto scripts = ScriptsOf(object);
    for (auto& s : scripts)
        if (s) DeactivateScript(*s);
    for (auto& s : scripts) {
        if (!s) continue;
        StopRoutinesOf(*s);
        CancelInvokes(*s, nullptr);
        if (s->_created) s->OnDestroyed();
    }
    if (!alive) return;
    for (const auto& c : object.components()) c->ReleaseAnchor();
    object.ReleaseAnchor();
    object.transform().DetachFromParent();
    auto& list = object._scene->_objects;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<GameObject>& o) { return o.get() == &object; });
    if (it != list.end()) {
        auto owned = std::move(*it);
        list.erase(it);
    }
}

void Engine::DestroyImmediate(GameObject* object) {
    if (object && Exists()) Get().DestroyObjectNow(*object);
}

void Engine::DestroyImmediate(Component* component) {
    if (component && Exists() && !dynamic_cast<Transform*>(component)) Get().DestroyComponentNow(*component);
}

void Engine::RunDestroys() {
    std::vector<PendingDestroy> due;
    double now = Time::timeAsDouble();
    std::erase_if(_impl->destroys, [&](PendingDestroy& d) {
        if (d.due > now) return false;
        due.push_back(std::move(d));
        return true;
    });
    for (auto& d : due) {
        if (auto* o = d.object.Get()) DestroyObjectNow(*o);
        if (auto* c = d.component.Get()) DestroyComponentNow(*c);
    }
}

void Engine::KeepAcrossLoads(GameObject& object) {
    GameObject& root = object.transform().root().gameObject();
    Scene& kept = *Get()._keptScene;
    if (&root.scene() != &kept) Transform::MoveToScene(root, kept);
}

void Engine::VisitActiveComponents(const std::function<bool(Component&)>& visit) {
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (!o.activeSelf() || o.IsDestroying()) return false;
        for (const auto& c : o.components())
            if (!c->IsDestroying() && visit(*c)) return true;
        for (Transform* child : o.transform().children())
            if (walk(child->gameObject())) return true;
        return false;
    };
    auto scenes = LoadedScenes();
    scenes.push_back(_keptScene.get());
    for (Scene* scene : scenes)
        for (GameObject* root : scene->GetRootGameObjects())
            if (walk(*root)) return;
}

GameObject* Engine::FindObject(std::string_view name) {
    GameObject* found = nullptr;
    Get().VisitActiveComponents([&](Component& c) {
        if (dynamic_cast<Transform*>(&c) && c.gameObject().name() == name) found = &c.gameObject();
        return found != nullptr;
    });
    return found;
}

// ---------------------------------------------------------------- templates

void Engine::RegisterTemplate(std::string resourcePath, TemplateBuilder builder) {
    _impl->templates[std::move(resourcePath)] = std::move(builder);
}

bool Engine::HasTemplate(const std::string& resourcePath) const { return _impl->templates.contains(resourcePath); }

GameObject* Engine::Instantiate(const std::string& resourcePath, Transform* parent) {
    auto it = _impl->templates.find(resourcePath);
    if (it == _impl->templates.end()) {
        Log::Error("No template at " + resourcePath);
        return nullptr;
    }
    auto slash = resourcePath.rfind('/');
    std::string name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    // The whole template exists before any of its creation hooks run.
    SuspendActivation();
    GameObject& root = CreateObject(name, parent);
    it->second(root);
    ResumeActivation();
    return &root;
}

GameObject* Engine::Instantiate(const std::string& resourcePath, Vector3 position, Quaternion rotation, Transform* parent) {
    auto it = _impl->templates.find(resourcePath);
    if (it == _impl->templates.end()) {
        Log::Error("No template at " + resourcePath);
        return nullptr;
    }
    SuspendActivation();
    GameObject* root = Instantiate(resourcePath, parent);
    root->transform().SetPositionAndRotation(position, rotation);
    ResumeActivation();
    return root;
}

void Engine::SuspendActivation() { ++_impl->activationSuspended; }

void Engine::ResumeActivation() {
    if (--_impl->activationSuspended > 0) return;
    std::vector<Ref<Script>> deferred;
    deferred.swap(_impl->deferredActivation);
    for (auto& s : deferred)
        if (s) ActivateScript(*s);
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    std::erase_if(_impl->sceneRegistry, [&](const SceneEntry& e) { return e.buildIndex == buildIndex || e.name == name; });
    _impl->sceneRegistry.push_back({std::move(name), buildIndex, std::move(builder)});
}

void Engine::RegisterSceneByName(std::string name, SceneBuilder builder) { RegisterScene(-1 - static_cast<int>(_impl->sceneRegistry.size()) - 1000, std::move(name), std::move(builder)); }

bool Engine::HasScene(const std::string& name) const { return _impl->FindScene(name) != nullptr; }

int Engine::SceneCountInBuild() const {
    return static_cast<int>(std::count_if(_impl->sceneRegistry.begin(), _impl->sceneRegistry.end(),
                                          [](const SceneEntry& e) { return e.buildIndex >= 0; }));
}

std::shared_ptr<SceneLoad> Engine::MakeLoad(const std::string& name, int buildIndex, LoadSceneMode mode, int frames) {
    auto load = std::make_shared<SceneLoad>();
    load->_sceneName = name;
    load->_buildIndex = buildIndex;
    load->_mode = mode;
    load->_framesLeft = frames;
    return load;
}

void Engine::LoadScene(int buildIndex, LoadSceneMode mode) {
    const SceneEntry* e = _impl->FindScene(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    _impl->loads.push_back(MakeLoad(e->name, e->buildIndex, mode, 0));
}

void Engine::LoadScene(const std::string& name, LoadSceneMode mode) {
    const SceneEntry* e = _impl->FindScene(name);
    if (!e) {
        Log::Error("Scene '" + name + "' is not in the build");
        return;
    }
    _impl->loads.push_back(MakeLoad(e->name, e->buildIndex, mode, 0));
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int buildIndex, LoadSceneMode mode, int loadingFrames) {
    const SceneEntry* e = _impl->FindScene(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return nullptr;
    }
    auto load = MakeLoad(e->name, e->buildIndex, mode, std::max(1, loadingFrames));
    _impl->loads.push_back(load);
    return load;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name, LoadSceneMode mode, int loadingFrames) {
    const SceneEntry* e = _impl->FindScene(name);
    if (!e) {
        Log::Error("Scene '" + name + "' is not in the build");
        return nullptr;
    }
    auto load = MakeLoad(e->name, e->buildIndex, mode, std::max(1, loadingFrames));
    _impl->loads.push_back(load);
    return load;
}

void Engine::DestroySceneObjects(Scene& scene) {
    for (GameObject* root : scene.GetRootGameObjects()) DestroyObjectNow(*root);
    // Anything left (objects destroyed mid-way re-parented) goes too.
    while (!scene._objects.empty()) DestroyObjectNow(*scene._objects.back());
}

void Engine::UnloadScene(Scene& scene) {
    auto it = std::find_if(_impl->scenes.begin(), _impl->scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == _impl->scenes.end()) return;
    DestroySceneObjects(scene);
    auto owned = std::move(*it);
    _impl->scenes.erase(it);
    owned->_loaded = false;
    sceneUnloaded.Raise(*owned);
    if (_impl->active == owned.get()) {
        _impl->active = _impl->scenes.empty() ? nullptr : _impl->scenes.front().get();
        if (_impl->active) activeSceneChanged.Raise(*owned, *_impl->active);
    }
}

void Engine::ActivateLoad(SceneLoad& load) {
    const SceneEntry* entry = _impl->FindScene(load._sceneName);
    if (!entry) return;
    SceneBuilder builder = entry->builder;  // the registry may change while building
    Scene* previous = _impl->active;
    std::string previousName = previous ? previous->name() : "";
    if (load._mode == LoadSceneMode::Single) {
        while (!_impl->scenes.empty()) UnloadScene(*_impl->scenes.back());
    }
    auto scene = std::make_unique<Scene>(entry->name, entry->buildIndex >= 0 ? entry->buildIndex : -1);
    scene->_handle = _impl->nextSceneHandle++;
    scene->_loaded = true;
    Scene& ref = *scene;
    _impl->scenes.push_back(std::move(scene));
    load._sceneHandle = ref._handle;

    Scene* before = _impl->active;
    if (load._mode == LoadSceneMode::Single) _impl->active = &ref;
    SuspendActivation();
    if (load._mode == LoadSceneMode::Additive) _impl->active = &ref;  // builder creates objects here
    if (builder) builder(ref);
    if (load._mode == LoadSceneMode::Additive) _impl->active = before ? before : &ref;
    ResumeActivation();
    load._done = true;
    sceneLoaded.Raise(ref, load._mode);
    if (load._mode == LoadSceneMode::Single && _impl->active == &ref) {
        // The previous scene object is gone; listeners get a stand-in with its name.
        Scene old(previousName, -1);
        activeSceneChanged.Raise(old, ref);
    }
}

void Engine::RunSceneLoads() {
    std::vector<std::shared_ptr<SceneLoad>> loads = _impl->loads;
    for (auto& load : loads) {
        if (load->_framesLeft > 0) {
            --load->_framesLeft;
            continue;
        }
        load->_ready = true;
        if (!load->allowSceneActivation) continue;
        std::erase(_impl->loads, load);
        ActivateLoad(*load);
    }
}

Scene& Engine::GetActiveScene() {
    if (!_impl->active) {
        auto scene = std::make_unique<Scene>("Untitled", -1);
        scene->_loaded = true;
        scene->_handle = _impl->nextSceneHandle++;
        _impl->active = scene.get();
        _impl->scenes.push_back(std::move(scene));
    }
    return *_impl->active;
}

void Engine::SetActiveScene(Scene& scene) {
    if (&scene == _impl->active || !scene.isLoaded() || &scene == _keptScene.get()) return;
    Scene* previous = _impl->active;
    _impl->active = &scene;
    if (previous) activeSceneChanged.Raise(*previous, scene);
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : _impl->scenes) out.push_back(s.get());
    return out;
}

// ---------------------------------------------------------------- frame

void Engine::CompactRunning() {
    if (!_impl->runningHasHoles) return;
    auto& running = _impl->running;
    std::size_t w = 0;
    for (std::size_t r = 0; r < running.size(); ++r) {
        if (!running[r]) continue;
        running[w] = running[r];
        running[w]->_activeIndex = static_cast<int>(w);
        ++w;
    }
    running.resize(w);
    _impl->runningHasHoles = false;
}

template <typename Hook>
void Engine::DispatchRunning(Hook hook) {
    auto& running = _impl->running;
    for (std::size_t i = 0; i < running.size(); ++i) {
        Script* s = running[i];
        if (s && !s->_destroying) (s->*hook)();
    }
}

void Engine::RunFrame(float unscaledDeltaSeconds) {
    Impl& impl = *_impl;
    float unscaled = std::max(0.0f, unscaledDeltaSeconds);
    ++Time::_frameCount;
    Time::_unscaledDeltaTime = unscaled;
    Time::_unscaledTime += unscaled;
    float scaled = std::min(unscaled, Time::_maximumDeltaTime) * Time::_timeScale;
    Time::_deltaTime = scaled;
    Time::_time += scaled;

    for (System* s : impl.systems) s->OnInput();
    MainThreadQueue::Drain();
    RunPendingStarts();

    impl.fixedAccumulator += scaled;
    const double fixed = Time::_fixedDeltaTime;
    while (impl.fixedAccumulator >= fixed - 1e-9) {
        impl.fixedAccumulator -= fixed;
        Time::_fixedTime += fixed;
        Time::_inFixedStep = true;
        float frameDelta = Time::_deltaTime;
        Time::_deltaTime = Time::_fixedDeltaTime;
        DispatchRunning(&Script::OnPhysicsStep);
        for (System* s : impl.systems) s->OnPhysicsStep(Time::_fixedDeltaTime);
        ResumeRoutines(static_cast<int>(RoutineWait::Kind::PhysicsStep));
        Time::_deltaTime = frameDelta;
        Time::_inFixedStep = false;
        RunPendingStarts();
    }

    RunPendingStarts();
    DispatchRunning(&Script::OnFrame);
    ResumeRoutines(static_cast<int>(RoutineWait::Kind::NextFrame));
    RunInvokes();
    for (System* s : impl.systems) s->OnFrame();
    DispatchRunning(&Script::OnAfterFrame);
    DispatchRunning(&Script::OnGui);
    ResumeRoutines(static_cast<int>(RoutineWait::Kind::EndOfFrame));
    RunDestroys();
    RunSceneLoads();
    CompactRunning();
    for (System* s : impl.systems) s->OnEndFrame();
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
