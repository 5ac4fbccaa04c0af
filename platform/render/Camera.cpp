#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"

namespace render {

Camera* Camera::main() {
    if (!engine::Engine::Exists()) return nullptr;
    for (Camera* camera : engine::Engine::FindAll<Camera>()) {
        if (camera->enabled() && camera->gameObject().CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

Camera* Camera::main(engine::Ref<Camera>& cache) {
    Camera* cached = cache.Get();
    if (cached && cached->isActiveAndEnabled() && cached->gameObject().CompareTag(kMainCameraTag)) return cached;
    cache = main();
    return cache.Get();
}

} // namespace render
