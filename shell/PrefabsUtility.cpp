/*
 * Looks up a template once by its path and returns a reference that holds just that path; both
 * ways of building an object pass it back to the engine. An empty path stands for "not found"
 * throughout.
 */
#include "shell/PrefabsUtility.h"

#include "platform/engine/Engine.h"

namespace Orvanta {

PrefabsUtility::Prefab PrefabsUtility::GetPrefabByPath(const std::string& path) {
    if (path.empty() || !engine::Engine::Get().HasTemplate(path)) return Prefab{};
    return Prefab{path};
}

engine::GameObject* PrefabsUtility::Prefab::Instantiate(engine::Transform* parent) const {
    if (_path.empty()) return nullptr;
    return engine::Engine::Get().Instantiate(_path, parent);
}

engine::GameObject* PrefabsUtility::Prefab::Instantiate(engine::Vector3 position, engine::Quaternion rotation,
                                                        engine::Transform* parent) const {
    if (_path.empty()) return nullptr;
    return engine::Engine::Get().Instantiate(_path, position, rotation, parent);
}

} // namespace Orvanta
