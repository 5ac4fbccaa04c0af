#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneLoad.h"
#include "platform/engine/Script.h"
#include "platform/services/AddressLoader.h"

#include <memory>
#include <string>
#include <string_view>

namespace Orvanta {

// Loads scenes by address through the content loader and keeps the loader's handle of the last scene it
// loaded, so that scene can be let go before the next one. Survives scene loads; the first one stays in
// charge when the first scene is loaded again, and a later copy removes itself.
class AddressablesManager final : public engine::Script {
public:
    // The key under which the content catalogue lists the main menu scene.
    static constexpr std::string_view MAIN_MENU_SCENE_ADDRESS = "Assets/Orvanta/Scenes/MainMenu/MainMenu.scene";

    // The manager in charge; null only before the first scene has been built.
    static AddressablesManager* Instance() { return _instance.Get(); }

    // Starts the load routine for `sceneAddress` and returns at once.
    void LoadScene(std::string_view sceneAddress, engine::LoadSceneMode loadMode);
    // The main menu scene, replacing every loaded scene.
    void LoadMainScene();
    // Lets go of the held scene (the loader unloads it and releases the handle) and forgets it at once,
    // without waiting for the unload. Nothing when no scene is held.
    void UnloadCurrentScene();

    const std::string& currentSceneAddress() const { return _currentSceneAddress; }
    const std::shared_ptr<services::SceneLoadHandle>& currentSceneHandle() const { return _currentSceneHandle; }

protected:
    void OnCreated() override;

private:
    engine::Routine LoadSceneRoutine(std::string sceneAddress, engine::LoadSceneMode loadMode);

    static inline engine::Ref<AddressablesManager> _instance;
    std::string _currentSceneAddress;
    std::shared_ptr<services::SceneLoadHandle> _currentSceneHandle;
    // The handle whose unload is under way and that unload: a later load waits on it, and neither it nor
    // UnloadCurrentScene starts a second unload of the same handle.
    std::shared_ptr<services::SceneLoadHandle> _unloadingHandle;
    std::shared_ptr<const engine::AsyncOperation> _unloading;
    engine::RoutineHandle _loadRoutine;
};

} // namespace Orvanta
