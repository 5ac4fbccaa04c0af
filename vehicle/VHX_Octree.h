#pragma once
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace render {
class MeshFilter;
}

// The vertices of one mesh in the mesh's local space, for the nearest-vertex test of a collision.
// A leaf splits into eight when it holds more than maxVerticesPerNode points and lies above
// maxDepth; a point that no child box contains (one outside the root box) is dropped at a split.
// Boxes are kept as min/max and split exactly at the centre, so children tile their parent and a
// vertex on the root's faces is never lost to rounding.
class VHX_Octree {
public:
    static constexpr int maxDepth = 20;
    static constexpr int maxVerticesPerNode = 5000;

    // The root over the mesh's stored bounds as they are now.
    explicit VHX_Octree(render::MeshFilter& meshFilter);
    // The root over the box from `lo` to `hi`.
    VHX_Octree(engine::Vector3 lo, engine::Vector3 hi);

    void Insert(engine::Vector3 vertex);
    // The stored point nearest to `point`; among equally near points the first in depth-first
    // order (children 0..7, points in insertion order). Zero when the tree holds none.
    engine::Vector3 FindNearestVertex(engine::Vector3 point) const;
    // The mesh argument is not used; kept for callers that pass the mesh they built the tree for.
    engine::Vector3 FindNearestVertex(engine::Vector3 point, const render::MeshFilter*) const {
        return FindNearestVertex(point);
    }

    // A lower bound of the squared distance from `point` to any stored point (the box around all
    // inserted points); infinite for an empty tree.
    float SqrDistanceToPoints(engine::Vector3 point) const;

    // Squared distance from p to the box lo..hi (0 inside); never more than that of a point in it,
    // in float as well, so a box farther than a distance may be passed over.
    static float SqrDistanceToBox(engine::Vector3 lo, engine::Vector3 hi, engine::Vector3 p);
    // Whether a stored point lies within √radius2 of `point` (the nearest one's squared distance is
    // at most radius2), without finding the nearest.
    bool AnyWithin(engine::Vector3 point, float radius2) const;

    struct Stats {
        std::size_t points = 0;        // stored in leaves
        std::size_t innerPoints = 0;   // held by inner nodes (always 0)
        std::size_t leaves = 0;
        int deepestLeaf = 0;
    };
    Stats Statistics() const;
    bool rootIsLeaf() const { return _nodes.front().firstChild < 0; }

private:
    struct Node {
        engine::Vector3 lo, hi;
        // Points in insertion order, one array per axis so the leaf scan runs over plain floats.
        std::vector<float> x, y, z;
        // Bounds of every kChunk consecutive points: the scan passes over a chunk out of reach.
        std::vector<engine::Vector3> chunkLo, chunkHi;
        std::int32_t firstChild = -1;  // the eight children are consecutive
        std::int32_t depth = 0;
        mutable std::uint32_t leafRank = 0;  // position among the leaves in depth-first order
    };
    static constexpr std::size_t kChunk = 64;
    // The first point of a leaf nearest to q among those not farther than `limit` (ties: the
    // earlier point); false when none is.
    bool LeafNearest(const Node& leaf, engine::Vector3 q, float limit, float& distance, std::size_t& index) const;
    void Insert(std::int32_t node, engine::Vector3 p);
    void Subdivide(std::int32_t node);
    void RankLeaves() const;
    static bool Contains(const Node& n, engine::Vector3 p) {
        return p.x >= n.lo.x && p.x <= n.hi.x && p.y >= n.lo.y && p.y <= n.hi.y && p.z >= n.lo.z && p.z <= n.hi.z;
    }

    std::vector<Node> _nodes;
    engine::Vector3 _pointsLo, _pointsHi;  // around every inserted point
    bool _any = false;
    mutable bool _ranksDirty = true;
};
