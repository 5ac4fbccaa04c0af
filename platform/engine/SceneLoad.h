#pragma once
#include "platform/engine/Routine.h"

#include <string>

namespace engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

// An asynchronous scene load. The scene is built once loading is done; with
// allowSceneActivation false it waits, loaded but not active, until activation is allowed.
class SceneLoad final : public AsyncOperation {
public:
    bool isDone() const override { return _done; }
    float progress() const override;
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return _sceneName; }
    // The loaded scene while it stays loaded; null before activation and after it is unloaded.
    Scene* scene() const;

private:
    friend class Engine;
    std::string _sceneName;
    int _buildIndex = -1;
    LoadSceneMode _mode = LoadSceneMode::Single;
    int _framesLeft = 1;  // frames of loading before it is ready
    bool _ready = false;
    bool _done = false;
    int _sceneHandle = 0;
};

} // namespace engine
