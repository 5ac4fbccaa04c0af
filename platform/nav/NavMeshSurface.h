#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Result.h"
#include "platform/engine/Script.h"
#include "platform/nav/NavMesh.h"

#include <memory>
#include <vector>

namespace engine {
class Transform;
}

namespace nav {

// The scene's navigation mesh. The newest enabled surface is the one agents walk on.
class NavMeshSurface final : public engine::Script {
public:
    static NavMeshSurface* Active() { return _active.Get(); }

    // The solid box colliders at or below `root` (triggers left out), as ground or as obstacles.
    static void CollectBoxes(const engine::Transform& root, bool walkable, std::vector<NavBox>& out);

    // Builds the mesh; on failure the surface keeps the mesh it had.
    [[nodiscard]] engine::Result<int> Build(const std::vector<NavBox>& boxes, const NavMeshBuildSettings& settings = {});
    const NavMesh* mesh() const { return _mesh.get(); }

protected:
    void OnEnabled() override { _active = this; }
    void OnDisabled() override {
        if (_active.Get() == this) _active = nullptr;
    }

private:
    static inline engine::Ref<NavMeshSurface> _active;
    std::shared_ptr<NavMesh> _mesh;
};

} // namespace nav
