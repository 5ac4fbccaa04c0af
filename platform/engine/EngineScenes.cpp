/*
 * Keeps the registry of scene builders and turns load requests into live scenes. LoadScene and
 * LoadSceneAsync only check the registry and queue a SceneLoad; RunSceneLoads counts its frames
 * down, and ActivateLoad then builds the scene, unloading the others first in Single mode.
 * _impl->scenes owns the scenes while _impl->active is a plain pointer to one, so UnloadScene has
 * to move that pointer on when its scene goes.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/EngineImpl.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cassert>

// The scene registry, loading and unloading, and the active scene.
namespace engine {

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    // A new entry replaces any that shares its index or its name: adding index 3 with name B drops
    // both an entry 3/A and an entry 1/B.
    std::erase_if(_impl->sceneRegistry, [&](const SceneEntry& e) { return e.buildIndex == buildIndex || e.name == name; });
    _impl->sceneRegistry.push_back({std::move(name), buildIndex, std::move(builder)});
}

// The index is made negative so that SceneCountInBuild leaves the entry out and ActivateLoad gives
// the scene index -1. With two entries registered it is -1 - 2 - 1000 = -1003.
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
    // At least one waiting frame: with 1, the first RunSceneLoads lowers the count to 0 and the
    // second activates, if allowSceneActivation is set. LoadScene queues with 0 and skips that
    // wait.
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

// DestroyObjectNow has to lead to the object leaving scene._objects, because the second loop ends
// only when that list is empty.
void Engine::DestroySceneObjects(Scene& scene) {
    for (GameObject* root : scene.GetRootGameObjects()) DestroyObjectNow(*root);
    // Anything left (objects destroyed mid-way re-parented) goes too.
    while (!scene._objects.empty()) DestroyObjectNow(*scene._objects.back());
}

void Engine::UnloadScene(Scene& scene) {
    auto it = std::find_if(_impl->scenes.begin(), _impl->scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == _impl->scenes.end()) return;
    DestroySceneObjects(scene);
    // Held here through the events, because handlers receive a reference to the scene although it
    // has already left the list.
    auto owned = std::move(*it);
    _impl->scenes.erase(it);
    owned->_loaded = false;
    sceneUnloaded.Raise(*owned);
    // If a sceneUnloaded handler already picked another active scene, that choice stands.
    // Otherwise the first remaining scene takes over; with none left the pointer becomes null and
    // no event is raised.
    if (_impl->active == owned.get()) {
        _impl->active = _impl->scenes.empty() ? nullptr : _impl->scenes.front().get();
        if (_impl->active) activeSceneChanged.Raise(*owned, *_impl->active);
    }
}

void Engine::ActivateLoad(SceneLoad& load) {
    // Looked up again by name, so a builder registered under that name after the request was
    // queued is the one used.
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
    // The earlier active scene comes back before ResumeActivation; if there was none, the new
    // scene stays active.
    if (load._mode == LoadSceneMode::Additive) _impl->active = before ? before : &ref;
    ResumeActivation();
    load._done = true;
    sceneLoaded.Raise(ref, load._mode);
    // A sceneLoaded handler may have made another scene active, and then this event would name the
    // wrong one.
    if (load._mode == LoadSceneMode::Single && _impl->active == &ref) {
        // The previous scene object is gone; listeners get a stand-in with its name.
        Scene old(previousName, -1);
        activeSceneChanged.Raise(old, ref);
    }
}

void Engine::RunSceneLoads() {
    // Walks a copy, since ActivateLoad runs builders and handlers that may queue more loads; those
    // wait for the next call.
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

// With no active scene, an empty one is created on demand, without raising sceneLoaded or
// activeSceneChanged.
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

} // namespace engine
