#pragma once
#include "platform/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace physics {

// A static triangle mesh (local vertices, three indices a triangle). Meshes collide only as
// static scenery: one under a Rigidbody is left out of the body (with a warning).
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    MeshCollider(std::vector<engine::Vector3> vertices, std::vector<std::uint32_t> indices)
        : Collider(ColliderShape::Mesh), _vertices(std::move(vertices)), _indices(std::move(indices)) {}

    const std::vector<engine::Vector3>& vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& indices() const { return _indices; }
    // Indices out of range or a count not divisible by three are dropped with a warning.
    void SetMesh(std::vector<engine::Vector3> vertices, std::vector<std::uint32_t> indices);

protected:
    Bounds ComputeBounds() const override;

private:
    std::vector<engine::Vector3> _vertices;
    std::vector<std::uint32_t> _indices;
};

} // namespace physics
