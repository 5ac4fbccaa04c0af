/*
 * Keeps a mesh's vertices, triangle indices and normals fitting one another while callers swap
 * arrays in and out. Indices are filtered against the current vertex count, so vertices have to be
 * set before the triangles that use them. The static computations touch only their arguments, so a
 * worker can run them and hand the results to ReplaceNormals and SetComputedBounds.
 */
#include "platform/render/Mesh.h"

#include "platform/engine/Log.h"

namespace render {

using engine::Vector3;

std::vector<Vector3> Mesh::ReplaceVertices(std::vector<Vector3> vertices) {
    const bool sameCount = vertices.size() == _vertices.size();
    std::swap(_vertices, vertices);
    // With an equal count each index still fits, so the triangles stay; the normals stay too and
    // describe the old shape until recalculated.
    if (sameCount) return vertices;
    _normals.clear();
    // Refers into the list that _triangles holds, so it must not be read after the assignment
    // below.
    const std::vector<std::uint32_t>& old = *_triangles;
    std::vector<std::uint32_t> kept;
    kept.reserve(old.size());
    for (std::size_t t = 0; t + 2 < old.size(); t += 3) {
        if (old[t] < _vertices.size() && old[t + 1] < _vertices.size() && old[t + 2] < _vertices.size())
            kept.insert(kept.end(), old.begin() + t, old.begin() + t + 3);
    }
    _triangles = std::make_shared<const std::vector<std::uint32_t>>(std::move(kept));
    return vertices;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    std::vector<std::uint32_t> kept;
    kept.reserve(triangles.size());
    // Starts with the incomplete tail: 8 indices give 2 here, and one bad triangle among the two
    // whole ones raises it to 5.
    std::size_t dropped = triangles.size() % 3;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] < _vertices.size() && triangles[t + 1] < _vertices.size() && triangles[t + 2] < _vertices.size())
            kept.insert(kept.end(), triangles.begin() + t, triangles.begin() + t + 3);
        else
            dropped += 3;
    }
    _triangles = std::make_shared<const std::vector<std::uint32_t>>(std::move(kept));
    if (dropped) engine::Log::Warning("Mesh " + name + ": " + std::to_string(dropped) + " triangle indices dropped");
}

void Mesh::RecalculateNormals() { ComputeNormals(_vertices, *_triangles, _normals); }

void Mesh::ComputeNormals(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& triangles,
                          std::vector<Vector3>& normals) {
    normals.assign(vertices.size(), Vector3{});
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // The cross product's length is twice the area, which weights the sum.
        const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = n.normalized();
}

std::vector<Vector3> Mesh::ReplaceNormals(std::vector<Vector3> normals) {
    // Normals that do not fit the vertices are not taken: the mesh computes its own.
    if (normals.size() != _vertices.size()) {
        RecalculateNormals();
        // Here the caller gets its own rejected array back, not the previous normals.
        return normals;
    }
    std::swap(_normals, normals);
    return normals;
}

bool Mesh::ComputeBounds(const std::vector<Vector3>& vertices, Vector3& min, Vector3& max) {
    if (vertices.empty()) {
        min = max = {};
        return false;
    }
    // Starting from a real vertex keeps the origin out of the box: x values 2 and 5 give 2..5, not
    // 0..5.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    min = lo;
    max = hi;
    return true;
}

void Mesh::SetComputedBounds(bool any, Vector3 min, Vector3 max) {
    _bounds = any ? physics::Bounds::FromMinMax(min, max) : physics::Bounds{};
    _min = any ? min : Vector3{};
    _max = any ? max : Vector3{};
}

void Mesh::RecalculateBounds() {
    Vector3 lo, hi;
    const bool any = ComputeBounds(_vertices, lo, hi);
    SetComputedBounds(any, lo, hi);
}

} // namespace render
