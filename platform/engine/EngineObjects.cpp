/*
 * Takes scripts through created, enabled, started and running, and back out through disabled and
 * destroyed, with flags on the script recording how far it got. Activation queues a first start,
 * RunPendingStarts carries it out, and only then does the script enter the hook lists that the
 * frame loop walks. Destroy marks at once or sets a due time, and RunDestroys later does the
 * freeing. Hooks can destroy or disable their own script, so the code checks a Ref and the flags
 * again before going on.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/EngineImpl.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cassert>

// Object lifetime: activation, start, creation, destruction, finding, templates.
namespace engine {

// ---------------------------------------------------------------- lifecycle

void Engine::ActivateScript(Script& s) {
    // May be called repeatedly: _created lets OnCreated run once per script, and _enabledHookRan
    // pairs each OnEnabled with one OnDisabled.
    if (s.IsDestroying() || !s.gameObject().activeInHierarchy()) return;
    if (!s._created) {
        if (_impl->activationSuspended > 0) {
            _impl->deferredActivation.emplace_back(&s);
            return;
        }
        // Set before the hook, so that an activation from inside OnCreated does not run it a
        // second time.
        s._created = true;
        Ref<Script> alive(&s);
        s.OnCreated();
        if (!alive || s.IsDestroying()) return;
    }
    if (!s.enabled() || s._enabledHookRan || !s.gameObject().activeInHierarchy()) return;
    s._enabledHookRan = true;
    Ref<Script> alive(&s);
    s.OnEnabled();
    // OnEnabled may have switched the script off again, which clears _enabledHookRan; it must then
    // be neither queued nor registered.
    if (!alive || s.IsDestroying() || !s._enabledHookRan) return;
    if (!s._started)
        QueueStart(s);
    else
        RegisterRunning(s);
}

void Engine::DeactivateScript(Script& s) {
    if (!s._enabledHookRan) return;
    s._enabledHookRan = false;
    // Out of the hook lists before OnDisabled runs, so an OnDisabled that enables the script again
    // gets fresh slots that are not removed afterwards.
    UnregisterRunning(s);
    s.OnDisabled();
}

void Engine::ActivateHierarchy(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& s : ScriptsOf(object))
        if (s) ActivateScript(*s);
    for (auto& child : ChildrenOf(object))
        if (child && child->activeSelf()) ActivateHierarchy(*child);
}

// Also stops routines, which DeactivateScript leaves alone; timed invokes stay in their list.
// Children that are inactive themselves are skipped with everything below them.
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
    if (s._running) return;
    s._running = true;
    for (int hook = 0; hook < Script::kHookCount; ++hook) {
        if (s.IsIdle(hook)) continue;
        auto& list = _impl->hookLists[static_cast<std::size_t>(hook)];
        // The slot is the script's index in that hook's list, so it can leave later without a
        // search: with three entries present, it gets slot 3.
        s._hookSlots[static_cast<std::size_t>(hook)] = static_cast<int>(list.size());
        list.push_back(&s);
        if (hook == Script::kPhysicsStepHook) _impl->stepOrderFresh = false;
    }
}

void Engine::UnregisterRunning(Script& s) {
    if (!s._running) return;
    s._running = false;
    for (int hook = 0; hook < Script::kHookCount; ++hook) LeaveHookList(s, hook);
}

// Leaves a null in place of the script instead of erasing, because DispatchRunning may be walking
// this list by index and the other scripts' slots must stay right. CompactRunning closes the holes
// at the frame's end. A negative slot means the script is not in the list.
void Engine::LeaveHookList(Script& s, int hook) {
    int& slot = s._hookSlots[static_cast<std::size_t>(hook)];
    if (slot < 0) return;
    _impl->hookLists[static_cast<std::size_t>(hook)][static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    _impl->runningHasHoles = true;
}

void Engine::QueueStart(Script& s) {
    if (s._startQueued) return;
    s._startQueued = true;
    _impl->pendingStarts.emplace_back(&s);
}

void Engine::RunPendingStarts() {
    // An OnStarted may create or enable more scripts. They go into the emptied queue, not the
    // batch being walked, and the loop starts them in this same call.
    while (!_impl->pendingStarts.empty()) {
        std::vector<Ref<Script>> batch;
        batch.swap(_impl->pendingStarts);
        for (auto& ref : batch)
            if (Script* s = ref.Get()) StartScript(*s);
    }
}

void Engine::StartScript(Script& s) {
    // Cleared even when the start is refused below, so a script disabled while waiting can be
    // queued again once it is enabled.
    s._startQueued = false;
    if (s._started || s.IsDestroying() || !s._enabledHookRan) return;
    s._started = true;
    Ref<Script> alive(&s);
    s.OnStarted();
    if (alive && !s.IsDestroying() && s._enabledHookRan) RegisterRunning(s);
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->gameObject().scene() : GetActiveScene();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject& ref = *object;
    // The scene owns the object; the reference stays valid as the list grows, since only the
    // pointers move.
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
    // An immediate request marks the whole tree now, so searches and hook walks skip it although
    // it is freed later. A delayed one stays in normal use: asked at time 5 with a delay of 2, it
    // goes in the first RunDestroys at time 7 or later.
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
    // Erasing frees the component: its object is taken first.
    GameObject& owner = *component._gameObject;
    auto& list = owner._components;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
    owner.ForgetLookups();
}

void Engine::DestroyObjectNow(GameObject& object) {
    Ref<GameObject> alive(&object);
    MarkDestroying(object);
    // Children first, so a parent's destroyed hook sees no half-dead children.
    for (auto& child : ChildrenOf(object))
        if (child) DestroyObjectNow(*child);
    if (!alive) return;
    auto scripts = ScriptsOf(object);
    // Every script on the object is disabled before the first OnDestroyed runs.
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
        // Held until the list has been edited, so the object is freed only after its entry is
        // gone.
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
    // Due entries move to a local list first, because the hooks run below may call Destroy and
    // grow the queue; those new requests wait for the next call.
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
    // Given a child, this moves the whole tree it belongs to.
    GameObject& root = object.transform().root().gameObject();
    Scene& kept = *Get()._keptScene;
    if (&root.scene() != &kept) Transform::MoveToScene(root, kept);
}

void Engine::VisitActiveComponents(const std::function<bool(Component&)>& visit) {
    // Depth first, parents before children, until visit returns true. Starting at the roots and
    // never entering an inactive object makes activeSelf enough to prove an object active in its
    // hierarchy.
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
        // Looks only at transforms, so an object's other components cost no name comparison.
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
    // The object is named after the last part of the path: "ui/menus/Pause" gives "Pause".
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
    // Suspensions nest: the count goes to 1 here and 2 in the inner call, whose resume brings it
    // back to 1 and runs nothing. Creation hooks therefore run at the resume below and see the
    // final position and rotation.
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
    // Swapped out first, since a hook may instantiate another template and defer scripts of its
    // own while this list is walked.
    deferred.swap(_impl->deferredActivation);
    for (auto& s : deferred)
        if (s) ActivateScript(*s);
}

} // namespace engine
