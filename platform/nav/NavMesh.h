#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Result.h"
#include "platform/engine/Vector3.h"

#include <memory>
#include <optional>
#include <vector>

namespace nav {

// One box of the scene as the navigation mesh sees it: ground to walk on, or an obstacle whose
// cells are cut out of the mesh (its top is never walked on).
struct NavBox {
    engine::Vector3 center;   // m, world
    engine::Quaternion rotation = engine::Quaternion::identity();
    engine::Vector3 size;     // m
    bool walkable = false;
};

struct NavMeshBuildSettings {
    float cellSizeMetres = 0.6f;
    float cellHeightMetres = 0.2f;
    float agentRadiusMetres = 0.4f;
    float agentHeightMetres = 1.8f;
    float agentClimbMetres = 0.4f;
    float maxSlopeDegrees = 45.0f;
    // Only this part of the world (xz) is built; the sources' own extent when both are zero.
    engine::Vector3 boundsMin;
    engine::Vector3 boundsMax;
};

// A navigation mesh (a single tile) and the queries agents need. Built once; read-only afterwards.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    static engine::Result<std::shared_ptr<NavMesh>> Build(const std::vector<NavBox>& boxes,
                                                          const NavMeshBuildSettings& settings = {});

    // The point of the mesh nearest to `point` within `searchMetres` (horizontally; twice that in
    // height); none when the mesh has nothing there.
    std::optional<engine::Vector3> SamplePosition(engine::Vector3 point, float searchMetres = 2.0f) const;
    // The corners of the way from `from` to `to` (both put on the mesh first), ending at the
    // reachable point nearest `to`; empty when either end is off the mesh.
    std::vector<engine::Vector3> FindPath(engine::Vector3 from, engine::Vector3 to) const;
    int polygonCount() const;

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace nav
