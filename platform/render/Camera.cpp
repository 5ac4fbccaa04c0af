/*
 * Finds the scene's main camera by tag, with an optional caller-held cache, and projects world
 * points to pixels from the camera's transform and vertical field of view.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"

#include <cmath>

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
    // A null result fails the test above next time, so the search repeats until a camera
    // qualifies.
    cache = main();
    return cache.Get();
}

engine::Vector3 Camera::WorldToScreenPoint(engine::Vector3 world, float width, float height) const {
    const engine::Transform& t = transform();
    const engine::Vector3 local = engine::Quaternion::Inverse(t.rotation()) * (world - t.position());
    const float halfHeight = 0.5f * height;
    const float halfWidth = 0.5f * width;
    if (std::abs(local.z) < engine::Mathf::Epsilon) return {halfWidth, halfHeight, 0.0f};
    const float tanHalfFov = std::tan(0.5f * fieldOfView * engine::Mathf::Deg2Rad);
    const float aspect = height > 0.0f ? width / height : 1.0f;
    // With a 90 degree view on 200 by 100 pixels, local (2, 1, 2) gives x = y = 0.5, hence pixel
    // (150, 75).
    const float x = local.x / (local.z * tanHalfFov * aspect);
    const float y = local.y / (local.z * tanHalfFov);
    return {halfWidth + x * halfWidth, halfHeight + y * halfHeight, local.z};
}

} // namespace render
