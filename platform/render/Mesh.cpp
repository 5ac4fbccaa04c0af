#include "platform/render/Mesh.h"

#include "platform/engine/Log.h"

namespace render {

using engine::Vector3;

std::vector<Vector3> Mesh::ReplaceVertices(std::vector<Vector3> vertices) {
    const bool sameCount = vertices.size() == _vertices.size();
    std::swap(_vertices, vertices);
    if (sameCount) return vertices;
    _normals.clear();
    std::vector<std::uint32_t> kept;
    kept.reserve(_triangles.size());
    for (std::size_t t = 0; t + 2 < _triangles.size(); t += 3) {
        if (_triangles[t] < _vertices.size() && _triangles[t + 1] < _vertices.size() && _triangles[t + 2] < _vertices.size())
            kept.insert(kept.end(), _triangles.begin() + t, _triangles.begin() + t + 3);
    }
    _triangles = std::move(kept);
    return vertices;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    _triangles.clear();
    _triangles.reserve(triangles.size());
    std::size_t dropped = triangles.size() % 3;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] < _vertices.size() && triangles[t + 1] < _vertices.size() && triangles[t + 2] < _vertices.size())
            _triangles.insert(_triangles.end(), triangles.begin() + t, triangles.begin() + t + 3);
        else
            dropped += 3;
    }
    if (dropped) engine::Log::Warning("Mesh " + name + ": " + std::to_string(dropped) + " triangle indices dropped");
}

void Mesh::RecalculateNormals() {
    _normals.assign(_vertices.size(), Vector3{});
    for (std::size_t t = 0; t + 2 < _triangles.size(); t += 3) {
        const std::uint32_t a = _triangles[t], b = _triangles[t + 1], c = _triangles[t + 2];
        // The cross product's length is twice the area, which weights the sum.
        const Vector3 n = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
        _normals[a] += n;
        _normals[b] += n;
        _normals[c] += n;
    }
    for (Vector3& n : _normals) n = n.normalized();
}

void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = {};
        _min = _max = {};
        return;
    }
    Vector3 lo = _vertices.front(), hi = _vertices.front();
    for (const Vector3& v : _vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    _bounds = physics::Bounds::FromMinMax(lo, hi);
    _min = lo;
    _max = hi;
}

} // namespace render
