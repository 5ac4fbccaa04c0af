#pragma once
#include "platform/engine/Routine.h"
#include "platform/engine/SceneLoad.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace services {

enum class OperationStatus { None, Succeeded, Failed };

// How a load (or an unload) started from now on ends. Frames count from the frame it was started in:
// after 0 frames it is done at once.
struct LoadOutcome {
    enum class Kind { DoneAfterFrames, Fail, NeverComplete };
    Kind kind = Kind::DoneAfterFrames;
    int frames = 1;

    static LoadOutcome After(int frames) { return {Kind::DoneAfterFrames, frames}; }
    static LoadOutcome Failure(int frames = 1) { return {Kind::Fail, frames}; }
    static LoadOutcome Never() { return {Kind::NeverComplete, 0}; }
};

class AddressLoader;

// The scene a load has brought in, waiting for activation.
class SceneInstance {
public:
    // Starts the activation once (the engine builds the scene with the load's mode); later calls return the
    // same operation. It completes when the scene is active.
    std::shared_ptr<const engine::AsyncOperation> ActivateAsync();
    // The engine's scene once active and while it is still loaded; null otherwise.
    engine::Scene* scene() const;
    const std::string& sceneName() const { return _sceneName; }

private:
    friend class AddressLoader;
    friend class SceneLoadHandle;
    bool ActivationPending() const;
    bool WasActivated() const;
    std::string _sceneName;
    engine::LoadSceneMode _mode = engine::LoadSceneMode::Single;
    std::shared_ptr<const engine::AsyncOperation> _activation;
    std::shared_ptr<engine::SceneLoad> _engineLoad;
    std::shared_ptr<int> _sceneHandle = std::make_shared<int>(0);  // the engine's handle number once built
};

// The loader's handle of one scene load. Done when loading has finished (or failed); the scene then
// waits for its activation.
class SceneLoadHandle final : public engine::AsyncOperation {
public:
    bool isDone() const override;
    OperationStatus status() const;
    // Why the load failed; empty otherwise.
    std::string error() const;
    const std::string& address() const { return _address; }
    // False once released.
    bool isValid() const { return !_released; }
    // The loaded scene, when the load succeeded and the handle is valid; null otherwise.
    SceneInstance* Result();

private:
    friend class AddressLoader;
    std::string _address;
    LoadOutcome _outcome;
    long _startFrame = 0;
    bool _unknownAddress = false;
    bool _released = false;
    int _priority = 0;
    bool _releaseOnUnload = false;
    SceneInstance _instance;
};

// Stand-in for the addressable-content loader: an address names a scene registered with the engine by
// that name. Loading counts frames as scripted and then waits for activation; unloading happens at the
// start of a later frame (never in the middle of a caller's hook) and completes also when the scene is
// already gone, so a caller never waits forever on a scene another load replaced. Every call is journalled.
class AddressLoader {
public:
    AddressLoader() = default;
    AddressLoader(const AddressLoader&) = delete;
    AddressLoader& operator=(const AddressLoader&) = delete;

    static AddressLoader& Default();

    // ---- scripting
    void SetLoadOutcome(const std::string& address, LoadOutcome outcome) { _loadOutcomes[address] = outcome; }
    void SetDefaultLoadOutcome(LoadOutcome outcome) { _defaultLoad = outcome; }
    // Fail is treated as done: an unload always lets go of the scene when it finishes.
    void SetUnloadOutcome(LoadOutcome outcome) { _unload = outcome; }
    // Loads done after one frame, unloads after one frame, nothing recorded, no handle live.
    void Reset();

    // ---- the loader
    std::shared_ptr<SceneLoadHandle> LoadSceneAsync(std::string_view address, engine::LoadSceneMode mode,
                                                    bool activateOnLoad, int priority, bool releaseOnUnload);
    // Unloads the handle's scene; with autoReleaseHandle the handle is released when the unload completes.
    // The operation reports Succeeded, or Failed when the scene had been activated and was already gone.
    std::shared_ptr<const engine::AsyncOperation> UnloadSceneAsync(const std::shared_ptr<SceneLoadHandle>& handle,
                                                                   bool autoReleaseHandle);
    void Release(const std::shared_ptr<SceneLoadHandle>& handle);

    // ---- what was asked
    int LiveHandles() const { return _liveHandles; }
    int loadsStarted() const { return _loadsStarted; }
    int unloadsStarted() const { return _unloadsStarted; }
    int unloadsCompleted() const { return _unloadsCompleted; }

private:
    class UnloadOperation;
    void StepUnload(const std::shared_ptr<UnloadOperation>& op, long generation);

    std::map<std::string, LoadOutcome, std::less<>> _loadOutcomes;
    LoadOutcome _defaultLoad = LoadOutcome::After(1);
    LoadOutcome _unload = LoadOutcome::After(1);
    int _liveHandles = 0;
    int _loadsStarted = 0;
    int _unloadsStarted = 0;
    int _unloadsCompleted = 0;
    long _generation = 0;  // unloads queued before a Reset are dropped
};

} // namespace services
