/*
 * Lists a scene's parentless objects, leaving out those being destroyed.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"

namespace engine {

// Defined here because deleting the objects needs GameObject complete.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : _objects)
        if (!o->transform().parent() && !o->IsDestroying()) roots.push_back(o.get());
    return roots;
}

} // namespace engine
