#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <string>

namespace engine {
class GameObject;
class Transform;
}

namespace Orvanta {

class PrefabsUtility {
public:
    PrefabsUtility() = delete;

    // A template of the engine's resources, found by its path. Templates are builders, so what is
    // "loaded" is the reference; it tests false when no template has that path.
    class Prefab {
    public:
        Prefab() = default;
        const std::string& path() const { return _path; }
        explicit operator bool() const { return !_path.empty(); }
        // Null for an empty reference (nothing is logged) or when the engine cannot build it.
        engine::GameObject* Instantiate(engine::Transform* parent = nullptr) const;
        engine::GameObject* Instantiate(engine::Vector3 position, engine::Quaternion rotation,
                                        engine::Transform* parent = nullptr) const;

    private:
        friend class PrefabsUtility;
        explicit Prefab(std::string path) : _path(std::move(path)) {}
        std::string _path;
    };

    // Empty when the engine has no template at `path`; quiet, like a resource that is not there.
    [[nodiscard]] static Prefab GetPrefabByPath(const std::string& path);
};

} // namespace Orvanta
