#include "platform/engine/SceneLoad.h"

#include "platform/engine/Engine.h"

namespace engine {

Scene* SceneLoad::scene() const {
    if (_sceneHandle == 0 || !Engine::Exists()) return nullptr;
    for (Scene* s : Engine::Get().LoadedScenes())
        if (s->handle() == _sceneHandle) return s;
    return nullptr;
}

// Loading reports 0.9 once ready and waiting for activation, as players' loading bars expect.
float SceneLoad::progress() const { return _done ? 1.0f : (_ready ? 0.9f : 0.0f); }

} // namespace engine
