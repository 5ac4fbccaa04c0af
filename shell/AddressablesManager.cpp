#include "shell/AddressablesManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Orvanta {
namespace {
constexpr int kLoadPriority = 100;
}

void AddressablesManager::OnCreated() {
    if (_instance && _instance.Get() != this) {
        // The first scene was loaded again: the manager already in charge keeps its handle.
        engine::Engine::Destroy(&gameObject());
        return;
    }
    _instance = this;
    engine::Engine::KeepAcrossLoads(gameObject());
}

void AddressablesManager::LoadScene(std::string_view sceneAddress, engine::LoadSceneMode loadMode) {
    // One load at a time: a newer request takes over, and its unload step lets go of whatever the older
    // one had already loaded, so no handle is ever orphaned.
    if (_loadRoutine) StopRoutine(_loadRoutine);
    _loadRoutine = StartRoutine(LoadSceneRoutine(std::string(sceneAddress), loadMode));
}

void AddressablesManager::LoadMainScene() { LoadScene(MAIN_MENU_SCENE_ADDRESS, engine::LoadSceneMode::Single); }

void AddressablesManager::UnloadCurrentScene() {
    if (!_currentSceneHandle) return;
    if (_currentSceneHandle != _unloadingHandle)
        (void)services::AddressLoader::Default().UnloadSceneAsync(_currentSceneHandle, true);
    _currentSceneHandle.reset();
    _currentSceneAddress.clear();
}

engine::Routine AddressablesManager::LoadSceneRoutine(std::string sceneAddress, engine::LoadSceneMode loadMode) {
    auto& loader = services::AddressLoader::Default();
    co_await engine::NextFrame();

    if (_currentSceneHandle) {
        // An older routine stopped while it waited here has already started this handle's unload.
        if (_currentSceneHandle != _unloadingHandle) {
            _unloadingHandle = _currentSceneHandle;
            _unloading = loader.UnloadSceneAsync(_currentSceneHandle, true);
        }
        const auto unload = _unloading;
        co_await engine::WaitFor(unload);
        if (_unloading == unload) {
            _unloading.reset();
            _unloadingHandle.reset();
        }
        _currentSceneHandle.reset();
        _currentSceneAddress.clear();
        co_await engine::NextFrame();
    } else {
        co_await engine::NextFrame();
    }

    auto handle = loader.LoadSceneAsync(sceneAddress, loadMode, false, kLoadPriority, true);
    _currentSceneHandle = handle;
    _currentSceneAddress = sceneAddress;

    while (!handle->isDone()) co_await engine::NextFrame();

    if (handle->status() != services::OperationStatus::Succeeded) {
        engine::Log::Error("Failed to load scene '" + sceneAddress + "'.");
        co_return;
    }
    services::SceneInstance* scene = handle->Result();
    if (!scene) co_return;  // let go (UnloadCurrentScene) before it could be activated
    co_await engine::WaitFor(scene->ActivateAsync());
    engine::Log::Info("Scene '" + sceneAddress + "' loaded and activated.");
}

} // namespace Orvanta
