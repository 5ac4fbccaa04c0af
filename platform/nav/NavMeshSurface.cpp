/*
 * Gathers box colliders as world-space boxes and keeps the mesh built from them. CollectBoxes
 * appends to its output, so ground and obstacles can be collected in separate calls before one
 * Build.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"

namespace nav {

void NavMeshSurface::CollectBoxes(const engine::Transform& root, bool walkable, std::vector<NavBox>& out) {
    for (const physics::BoxCollider* box : root.gameObject().GetComponentsInChildren<physics::BoxCollider>()) {
        if (box->isTrigger()) continue;
        const engine::Transform& t = box->transform();
        out.push_back({t.TransformPoint(box->center()), t.rotation(), engine::Vector3::Scale(box->size(), t.lossyScale()),
                       walkable});
    }
}

engine::Result<int> NavMeshSurface::Build(const std::vector<NavBox>& boxes, const NavMeshBuildSettings& settings) {
    auto built = NavMesh::Build(boxes, settings);
    if (!built) return engine::Result<int>::Fail(built.error());
    // Replaced only after a successful build; raw pointers obtained earlier from mesh() may dangle
    // afterwards.
    _mesh = std::move(built).value();
    return engine::Result<int>::Ok(_mesh->polygonCount());
}

} // namespace nav
