/*
 * Plays the part of an asynchronous scene loader on top of the engine's own scene loading. A load
 * handle works out its state from the frame counter whenever it is asked, so nothing has to tick
 * it; its SceneInstance has the engine build the scene on activation. An unload is a step that
 * reposts itself on the main-thread queue until its frames have passed and a pending activation
 * has finished. Built scenes are remembered by number and looked up when needed.
 */
#include "platform/services/AddressLoader.h"

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/Journal.h"

namespace services {
namespace {

// Gives callers something to wait on when the engine starts no load; it is done from the start.
class DoneOperation final : public engine::AsyncOperation {
public:
    bool isDone() const override { return true; }
};

// Searching by number means a scene that has since been replaced is not found, which gives null
// instead of a stale pointer.
engine::Scene* LoadedSceneWithHandle(int handle) {
    if (!engine::Engine::Exists()) return nullptr;
    for (engine::Scene* s : engine::Engine::Get().LoadedScenes())
        if (s->handle() == handle) return s;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- SceneInstance

std::shared_ptr<const engine::AsyncOperation> SceneInstance::ActivateAsync() {
    if (_activation) return _activation;
    auto& engine = engine::Engine::Get();
    _engineLoad = engine.LoadSceneAsync(_sceneName, _mode, 1);
    if (!_engineLoad) {
        // The finished operation is cached like a real one, so later calls do not ask the engine
        // again.
        _activation = std::make_shared<DoneOperation>();  // not in the engine any more: the error is logged
        return _activation;
    }
    _activation = _engineLoad;
    // The engine's scene may go with a later load; keep its handle number, never its address.
    auto* loaded = &engine.sceneLoaded;
    // The callback needs its own subscription number to unsubscribe, but that is known only after
    // Subscribe returns. The shared int lets the callback see the value written afterwards.
    auto subscription = std::make_shared<int>(0);
    *subscription = loaded->Subscribe([loaded, subscription, slot = std::weak_ptr<int>(_sceneHandle),
                                       load = std::weak_ptr<engine::SceneLoad>(_engineLoad)](engine::Scene& scene,
                                                                                              engine::LoadSceneMode) {
        // While the load is alive, events for other scenes are skipped and the subscription stays.
        // Once the load is gone, the next event stores nothing and just unsubscribes.
        auto live = load.lock();
        if (live && live->scene() != &scene) return;
        if (auto s = slot.lock(); s && live) *s = scene.handle();
        loaded->Unsubscribe(*subscription);
    });
    return _activation;
}

// Before activation, or when the engine started no load, there is nothing to wait for and an
// unload goes straight on.
bool SceneInstance::ActivationPending() const { return _engineLoad && !_engineLoad->isDone(); }

// Zero means not built yet. The number stays after the scene is gone, so this remains true while
// scene() turns null.
bool SceneInstance::WasActivated() const { return *_sceneHandle != 0; }

engine::Scene* SceneInstance::scene() const { return WasActivated() ? LoadedSceneWithHandle(*_sceneHandle) : nullptr; }

// ---------------------------------------------------------------- SceneLoadHandle

bool SceneLoadHandle::isDone() const {
    // An unknown address is done at once, whatever outcome was scripted, even NeverComplete.
    if (_unknownAddress) return true;
    if (_outcome.kind == LoadOutcome::Kind::NeverComplete) return false;
    // Started in frame 100 with 3 frames, the load is still running in frame 102 and done in frame
    // 103.
    return engine::Time::frameCount() - _startFrame >= _outcome.frames;
}

OperationStatus SceneLoadHandle::status() const {
    if (!isDone()) return OperationStatus::None;
    if (_unknownAddress || _outcome.kind == LoadOutcome::Kind::Fail) return OperationStatus::Failed;
    return OperationStatus::Succeeded;
}

std::string SceneLoadHandle::error() const {
    if (status() != OperationStatus::Failed) return {};
    if (_unknownAddress) return "No scene at address '" + _address + "'";
    return "Loading '" + _address + "' failed";
}

SceneInstance* SceneLoadHandle::Result() {
    if (_released || status() != OperationStatus::Succeeded) return nullptr;
    // Points into the handle itself, so the caller must keep the handle alive while using it.
    return &_instance;
}

// ---------------------------------------------------------------- AddressLoader

class AddressLoader::UnloadOperation final : public engine::AsyncOperation {
public:
    bool isDone() const override { return done; }
    // Owning the handle keeps its SceneInstance alive for the queued steps even if the caller lets
    // go of it.
    std::shared_ptr<SceneLoadHandle> handle;
    bool autoRelease = false;
    LoadOutcome outcome;
    int framesLeft = 0;
    bool done = false;
    OperationStatus status = OperationStatus::None;
};

AddressLoader& AddressLoader::Default() {
    static AddressLoader loader;
    return loader;
}

void AddressLoader::Reset() {
    _loadOutcomes.clear();
    _defaultLoad = LoadOutcome::After(1);
    _unload = LoadOutcome::After(1);
    _liveHandles = _loadsStarted = _unloadsStarted = _unloadsCompleted = 0;
    ++_generation;
}

std::shared_ptr<SceneLoadHandle> AddressLoader::LoadSceneAsync(std::string_view address, engine::LoadSceneMode mode,
                                                               bool activateOnLoad, int priority,
                                                               bool releaseOnUnload) {
    auto handle = std::make_shared<SceneLoadHandle>();
    handle->_address = std::string(address);
    auto it = _loadOutcomes.find(address);
    // The outcome is copied, so scripting a new one later does not change a load already started.
    handle->_outcome = it != _loadOutcomes.end() ? it->second : _defaultLoad;
    handle->_startFrame = engine::Time::frameCount();
    handle->_unknownAddress = !engine::Engine::Get().HasScene(handle->_address);
    handle->_priority = priority;
    handle->_releaseOnUnload = releaseOnUnload;
    handle->_instance._sceneName = handle->_address;
    handle->_instance._mode = mode;
    ++_liveHandles;
    ++_loadsStarted;
    Journal::Record("scene_load", {{"address", handle->_address},
                                   {"mode", mode == engine::LoadSceneMode::Single ? "single" : "additive"},
                                   {"activate_on_load", activateOnLoad},
                                   {"priority", priority}});
    // Activation on load would start the scene as soon as it is ready; the game always defers it.
    if (activateOnLoad && handle->status() == OperationStatus::Succeeded) handle->_instance.ActivateAsync();
    return handle;
}

std::shared_ptr<const engine::AsyncOperation> AddressLoader::UnloadSceneAsync(
    const std::shared_ptr<SceneLoadHandle>& handle, bool autoReleaseHandle) {
    auto op = std::make_shared<UnloadOperation>();
    op->handle = handle;
    op->autoRelease = autoReleaseHandle;
    op->outcome = _unload;
    op->framesLeft = _unload.kind == LoadOutcome::Kind::NeverComplete ? 0 : _unload.frames;
    ++_unloadsStarted;
    Journal::Record("scene_unload", {{"address", handle ? handle->address() : std::string()}});
    // A null or released handle fails at once: it counts as a started unload but not as a
    // completed one.
    if (!handle || !handle->isValid()) {
        op->done = true;
        op->status = OperationStatus::Failed;
        return op;
    }
    long generation = _generation;
    engine::MainThreadQueue::Post([this, op, generation] { StepUnload(op, generation); });
    return op;
}

void AddressLoader::StepUnload(const std::shared_ptr<UnloadOperation>& op, long generation) {
    // An operation dropped here stays not done for good, so nobody should still be waiting on it
    // after a Reset.
    if (generation != _generation || !engine::Engine::Exists()) return;
    auto again = [this, op, generation] { engine::MainThreadQueue::Post([this, op, generation] { StepUnload(op, generation); }); };
    if (op->outcome.kind == LoadOutcome::Kind::NeverComplete) return;
    // With 3 frames the first two steps count down to 1 and the third unloads. Values of 0 and 1
    // both unload in the first step.
    if (op->framesLeft > 1) {
        --op->framesLeft;
        again();
        return;
    }
    SceneInstance& instance = op->handle->_instance;
    // A scene still being built is let go once it stands.
    if (instance.ActivationPending()) {
        again();
        return;
    }
    // Stands for a scene that was never activated too: there is nothing to unload, yet the
    // operation succeeds.
    op->status = OperationStatus::Succeeded;
    if (instance.WasActivated()) {
        if (engine::Scene* scene = instance.scene())
            engine::Engine::Get().UnloadScene(*scene);
        else
            op->status = OperationStatus::Failed;  // replaced by another load already
    }
    op->done = true;
    ++_unloadsCompleted;
    if (op->autoRelease) Release(op->handle);
}

void AddressLoader::Release(const std::shared_ptr<SceneLoadHandle>& handle) {
    // Makes a second release harmless, so the live count drops once per handle even if the caller
    // releases it before an auto-releasing unload completes.
    if (!handle || handle->_released) return;
    handle->_released = true;
    --_liveHandles;
}

} // namespace services
