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

} // namespace render
