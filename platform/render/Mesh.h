#pragma once
#include "platform/engine/Vector3.h"
#include "platform/physics/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {

// A triangle mesh kept on the CPU (mesh-local metres). Reading the vertices gives a copy and
// writing them replaces them; the stored bounds and normals change only when recalculated.
class Mesh {
public:
    std::string name;

    std::size_t vertexCount() const { return _vertices.size(); }
    std::vector<engine::Vector3> vertices() const { return _vertices; }
    // Replaces the vertices; a different count drops the triangles and normals that no longer fit.
    void SetVertices(std::vector<engine::Vector3> vertices) { (void)ReplaceVertices(std::move(vertices)); }
    // The same, handing back the previous array (so a caller can reuse its memory).
    [[nodiscard]] std::vector<engine::Vector3> ReplaceVertices(std::vector<engine::Vector3> vertices);
    // Read-only view for code that must not pay for a copy (physics shapes, tests).
    const std::vector<engine::Vector3>& vertexView() const { return _vertices; }

    const std::vector<std::uint32_t>& triangles() const { return *_triangles; }
    // The same indices, shared: they never change in place, so a worker may read them while the
    // mesh gets new ones.
    const std::shared_ptr<const std::vector<std::uint32_t>>& sharedTriangles() const { return _triangles; }
    // Three indices a triangle; indices outside the vertices are dropped with their triangle.
    void SetTriangles(std::vector<std::uint32_t> triangles);

    const std::vector<engine::Vector3>& normals() const { return _normals; }
    // Area-weighted vertex normals from the triangles; a vertex in no triangle gets zero.
    void RecalculateNormals();
    // The same computation on any thread, from vertices and triangles that fit them.
    static void ComputeNormals(const std::vector<engine::Vector3>& vertices, const std::vector<std::uint32_t>& triangles,
                               std::vector<engine::Vector3>& normals);
    // Normals computed elsewhere (one per vertex; otherwise the mesh computes its own), handing
    // back the previous array.
    [[nodiscard]] std::vector<engine::Vector3> ReplaceNormals(std::vector<engine::Vector3> normals);

    // The stored box, as of the last RecalculateBounds (empty at the origin before).
    const physics::Bounds& bounds() const { return _bounds; }
    // Its corners exactly as the vertices gave them (centre ± extent can miss them by an ulp).
    engine::Vector3 boundsMin() const { return _min; }
    engine::Vector3 boundsMax() const { return _max; }
    void RecalculateBounds();
    // The box of `vertices` as RecalculateBounds finds it, on any thread; false when there are none.
    static bool ComputeBounds(const std::vector<engine::Vector3>& vertices, engine::Vector3& min, engine::Vector3& max);
    // A box computed elsewhere: as RecalculateBounds would have stored it (zero when `any` is false).
    void SetComputedBounds(bool any, engine::Vector3 min, engine::Vector3 max);

    // False for meshes whose vertex data is on the GPU only: they cannot be deformed.
    bool isReadable = true;
    // Hint that the vertices change often.
    void MarkDynamic() { _dynamic = true; }
    bool isDynamic() const { return _dynamic; }

private:
    std::vector<engine::Vector3> _vertices;
    std::shared_ptr<const std::vector<std::uint32_t>> _triangles = std::make_shared<const std::vector<std::uint32_t>>();
    std::vector<engine::Vector3> _normals;
    physics::Bounds _bounds;
    engine::Vector3 _min, _max;
    bool _dynamic = false;
};

} // namespace render
