/*
 * Takes over the mesh data, flags the shape as changed and finds the world bounds by transforming
 * each vertex on every call.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace physics {

void MeshCollider::SetMesh(std::vector<engine::Vector3> vertices, std::vector<std::uint32_t> indices) {
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    ShapeChanged();
}

Bounds MeshCollider::ComputeBounds() const {
    const engine::Transform& t = transform();
    if (_vertices.empty()) return {t.position(), {}};
    // Starts from a real vertex, because an empty box at the origin would pull the origin into the
    // bounds.
    Bounds b{t.TransformPoint(_vertices.front()), {}};
    for (const auto& v : _vertices) b.Encapsulate(t.TransformPoint(v));
    return b;
}

} // namespace physics
