#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace render {

Camera::Camera() { _cameras.push_back(this); }

Camera::~Camera() { std::erase(_cameras, this); }

bool Camera::Qualifies() const {
    if (!enabled() || IsDestroying() || !gameObject().CompareTag(kMainCameraTag)) return false;
    const engine::Transform* t = &transform();
    for (; t->parent(); t = t->parent())
        if (!t->gameObject().activeSelf() || t->gameObject().IsDestroying()) return false;
    const engine::GameObject& root = t->gameObject();
    return root.activeSelf() && !root.IsDestroying() && engine::Engine::Get().IsListed(root.scene());
}

Camera* Camera::main() {
    if (!engine::Engine::Exists()) return nullptr;
    Camera* found = nullptr;
    for (Camera* camera : _cameras) {
        if (!camera->Qualifies()) continue;
        // Two or more: the first in the scenes' order is the main one, so walk them.
        if (found) {
            for (Camera* inOrder : engine::Engine::FindAll<Camera>())
                if (inOrder->enabled() && inOrder->gameObject().CompareTag(kMainCameraTag)) return inOrder;
            return nullptr;
        }
        found = camera;
    }
    return found;
}

Camera* Camera::main(engine::Ref<Camera>& cache) {
    Camera* cached = cache.Get();
    if (cached && cached->isActiveAndEnabled() && cached->gameObject().CompareTag(kMainCameraTag)) return cached;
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
    const float x = local.x / (local.z * tanHalfFov * aspect);
    const float y = local.y / (local.z * tanHalfFov);
    return {halfWidth + x * halfWidth, halfHeight + y * halfHeight, local.z};
}

} // namespace render
