/*
 * Stores points in a tree of boxes and answers nearest-point and within-radius queries by skipping
 * boxes that lie too far away. Nodes sit in one flat vector and refer to each other by index, with
 * the eight children of a node side by side. Points live in leaves, as separate x, y and z arrays
 * cut into chunks with their own tight boxes. Inserting makes the leaf ranks stale, and the next
 * nearest search renumbers them, so that search writes to the tree although it is const.
 */
#include "vehicle/VHX_Octree.h"

#include "platform/render/MeshFilter.h"

#include <algorithm>
#include <array>
#include <limits>

using engine::Vector3;

namespace {

// The smallest squared distance of a leaf's points to q, over eight lanes so the compiler can
// keep them in vector registers. Written the same way as the point test below, so both agree.
float LeafMinimum(const float* xs, const float* ys, const float* zs, std::size_t n, Vector3 q) {
    // Starting from infinity lets unused lanes lose every comparison, and gives infinity for no
    // points. With n = 19, two passes fill the lanes and the last three points go through the tail
    // loop.
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::array<float, 8> lane;
    lane.fill(inf);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (std::size_t k = 0; k < 8; ++k) {
            const float dx = xs[i + k] - q.x, dy = ys[i + k] - q.y, dz = zs[i + k] - q.z;
            const float d = dx * dx + dy * dy + dz * dz;
            lane[k] = d < lane[k] ? d : lane[k];
        }
    }
    float best = inf;
    for (; i < n; ++i) {
        const float dx = xs[i] - q.x, dy = ys[i] - q.y, dz = zs[i] - q.z;
        const float d = dx * dx + dy * dy + dz * dz;
        best = d < best ? d : best;
    }
    for (float l : lane) best = l < best ? l : best;
    return best;
}

} // namespace

VHX_Octree::VHX_Octree(render::MeshFilter& meshFilter)
    : VHX_Octree(meshFilter.mesh() ? meshFilter.mesh()->boundsMin() : Vector3{},
                 meshFilter.mesh() ? meshFilter.mesh()->boundsMax() : Vector3{}) {}

// The root is node 0 and exists from the start, so searches begin there without checking for an
// empty vector.
VHX_Octree::VHX_Octree(Vector3 lo, Vector3 hi) {
    Node root;
    root.lo = lo;
    root.hi = hi;
    _nodes.push_back(std::move(root));
}

void VHX_Octree::Insert(Vector3 vertex) {
    _ranksDirty = true;
    // The first point seeds both corners; otherwise their initial values would count as a point.
    if (!_any) {
        _pointsLo = _pointsHi = vertex;
        _any = true;
    }
    _pointsLo = {std::min(_pointsLo.x, vertex.x), std::min(_pointsLo.y, vertex.y), std::min(_pointsLo.z, vertex.z)};
    _pointsHi = {std::max(_pointsHi.x, vertex.x), std::max(_pointsHi.y, vertex.y), std::max(_pointsHi.z, vertex.z)};
    Insert(0, vertex);
}

void VHX_Octree::Insert(std::int32_t index, Vector3 p) {
    if (_nodes[index].firstChild < 0) {
        Node& leaf = _nodes[index];
        // A new box opens whenever the points already held fill whole chunks, so box c covers the
        // points from c * kChunk on. LeafNearest relies on this match.
        if (leaf.x.size() % kChunk == 0) {
            leaf.chunkLo.push_back(p);
            leaf.chunkHi.push_back(p);
        } else {
            Vector3& lo = leaf.chunkLo.back();
            Vector3& hi = leaf.chunkHi.back();
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        leaf.x.push_back(p.x);
        leaf.y.push_back(p.y);
        leaf.z.push_back(p.z);
        // A leaf at maxDepth grows without splitting. Without that limit, many identical points
        // would keep falling into the same child and split forever.
        if (leaf.x.size() <= static_cast<std::size_t>(maxVerticesPerNode) || leaf.depth >= maxDepth) return;
        Subdivide(index);
        // Subdivide appends to _nodes, which may move every node, so the leaf reference above is
        // no longer valid and the node is reached by index again.
        std::vector<float> xs = std::move(_nodes[index].x), ys = std::move(_nodes[index].y), zs = std::move(_nodes[index].z);
        _nodes[index].x.clear();
        _nodes[index].y.clear();
        _nodes[index].z.clear();
        _nodes[index].chunkLo.clear();
        _nodes[index].chunkHi.clear();
        // The node has children now, so these calls pass each point down instead of storing it
        // here again.
        for (std::size_t i = 0; i < xs.size(); ++i) Insert(index, Vector3{xs[i], ys[i], zs[i]});
        return;
    }
    const std::int32_t first = _nodes[index].firstChild;
    for (std::int32_t c = first; c < first + 8; ++c) {
        // A point that several children accept goes to the lowest-numbered one, so it is stored
        // once.
        if (Contains(_nodes[c], p)) {
            Insert(c, p);
            return;
        }
    }
    // In no child: outside the box the tree was built over. Dropped.
}

void VHX_Octree::Subdivide(std::int32_t index) {
    // Copied by value because the push_back calls below may move the parent node.
    const Vector3 lo = _nodes[index].lo, hi = _nodes[index].hi;
    const Vector3 c = (lo + hi) * 0.5f;
    const std::int32_t depth = _nodes[index].depth + 1;
    const auto first = static_cast<std::int32_t>(_nodes.size());
    for (int i = 0; i < 8; ++i) {
        Node child;
        // Bits 0, 1 and 2 of i choose the upper half in x, y and z: child 5 takes upper x, lower y
        // and upper z.
        child.lo = {(i & 1) ? c.x : lo.x, (i & 2) ? c.y : lo.y, (i & 4) ? c.z : lo.z};
        child.hi = {(i & 1) ? hi.x : c.x, (i & 2) ? hi.y : c.y, (i & 4) ? hi.z : c.z};
        child.depth = depth;
        _nodes.push_back(std::move(child));
    }
    _nodes[index].firstChild = first;
}

void VHX_Octree::RankLeaves() const {
    std::uint32_t rank = 0;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const std::int32_t i = stack.back();
        stack.pop_back();
        const Node& n = _nodes[i];
        if (n.firstChild < 0) {
            n.leafRank = rank++;
            continue;
        }
        // Pushed in reverse so that child 0 is popped first and ranks follow depth-first order.
        for (std::int32_t c = n.firstChild + 7; c >= n.firstChild; --c) stack.push_back(c);
    }
    _ranksDirty = false;
}

Vector3 VHX_Octree::FindNearestVertex(Vector3 q) const {
    if (_ranksDirty) RankLeaves();
    // Nearest boxes first with pruning by strictly farther boxes; ties between leaves go to the
    // one that comes first in depth-first order, so the answer is that of a plain walk 0..7.
    float best = std::numeric_limits<float>::infinity();
    std::uint32_t bestRank = std::numeric_limits<std::uint32_t>::max();
    Vector3 result{};
    struct Entry {
        float boxDistance;
        std::int32_t node;
    };
    std::vector<Entry> stack;
    stack.reserve(64);
    stack.push_back({0.0f, 0});
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        // The best distance may have shrunk since this box was pushed, so it is tested again.
        if (e.boxDistance > best) continue;
        const Node& n = _nodes[e.node];
        if (n.firstChild < 0) {
            float m = 0.0f;
            std::size_t i = 0;
            if (!LeafNearest(n, q, best, m, i)) continue;
            // An equal distance wins only from an earlier leaf, which keeps the answer independent
            // of the order in which boxes are visited.
            if (m < best || (m == best && n.leafRank < bestRank)) {
                best = m;
                bestRank = n.leafRank;
                result = {n.x[i], n.y[i], n.z[i]};
            }
            continue;
        }
        std::array<Entry, 8> children;
        for (int c = 0; c < 8; ++c) {
            const Node& child = _nodes[n.firstChild + c];
            children[c] = {SqrDistanceToBox(child.lo, child.hi, q), n.firstChild + c};
        }
        // Farthest pushed first so the nearest is taken next; equal boxes keep child order.
        std::stable_sort(children.begin(), children.end(),
                         [](const Entry& a, const Entry& b) { return a.boxDistance > b.boxDistance; });
        for (const Entry& c : children)
            if (!(c.boxDistance > best)) stack.push_back(c);
    }
    return result;
}

// Finds the leaf's closest point no farther than limit, which is a squared distance and inclusive
// so that ties reach the caller. The index is written only when the result is true.
bool VHX_Octree::LeafNearest(const Node& leaf, Vector3 q, float limit, float& distance, std::size_t& index) const {
    const std::size_t count = leaf.x.size();
    float leafBest = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::size_t c = 0; c < leaf.chunkLo.size(); ++c) {
        // Strictly farther than what could still win or tie: nothing in the chunk counts.
        if (SqrDistanceToBox(leaf.chunkLo[c], leaf.chunkHi[c], q) > std::min(limit, leafBest)) continue;
        const std::size_t first = c * kChunk, n = std::min(kChunk, count - first);
        const float m = LeafMinimum(leaf.x.data() + first, leaf.y.data() + first, leaf.z.data() + first, n, q);
        // Needing a strictly smaller value keeps the earlier chunk on a tie.
        if (!(m < leafBest) || m > limit) continue;
        for (std::size_t i = first; i < first + n; ++i) {
            const float dx = leaf.x[i] - q.x, dy = leaf.y[i] - q.y, dz = leaf.z[i] - q.z;
            // LeafMinimum gives only a distance, so the point is found again by exact comparison,
            // which works because both use the same arithmetic.
            if (dx * dx + dy * dy + dz * dz == m) {
                leafBest = m;
                index = i;
                found = true;
                break;
            }
        }
    }
    distance = leafBest;
    return found;
}

// An axis on which p lies inside the box adds 0. For a box from 0 to 2 and p.x = 5, x adds 9. Each
// lo must not exceed its hi, as std::clamp requires.
float VHX_Octree::SqrDistanceToBox(Vector3 lo, Vector3 hi, Vector3 p) {
    const float dx = std::clamp(p.x, lo.x, hi.x) - p.x;
    const float dy = std::clamp(p.y, lo.y, hi.y) - p.y;
    const float dz = std::clamp(p.z, lo.z, hi.z) - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// Takes the radius squared and counts a point exactly on it. Any hit will do, so children are not
// sorted and the first matching leaf ends the search.
bool VHX_Octree::AnyWithin(Vector3 q, float radius2) const {
    if (SqrDistanceToPoints(q) > radius2) return false;
    // Each opened node replaces itself with at most eight children and depth is capped, so a fixed
    // array is enough.
    std::int32_t stack[8 * (maxDepth + 1) + 1];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = _nodes[stack[--top]];
        if (n.firstChild < 0) {
            float m = 0.0f;
            std::size_t i = 0;
            if (LeafNearest(n, q, radius2, m, i)) return true;
            continue;
        }
        for (std::int32_t c = n.firstChild; c < n.firstChild + 8; ++c)
            if (!(SqrDistanceToBox(_nodes[c].lo, _nodes[c].hi, q) > radius2)) stack[top++] = c;
    }
    return false;
}

// A lower bound, not the distance to an actual point. With nothing inserted it is infinite, so
// AnyWithin rejects any finite radius at once.
float VHX_Octree::SqrDistanceToPoints(Vector3 point) const {
    return _any ? SqrDistanceToBox(_pointsLo, _pointsHi, point) : std::numeric_limits<float>::infinity();
}

VHX_Octree::Stats VHX_Octree::Statistics() const {
    Stats s;
    for (const Node& n : _nodes) {
        if (n.firstChild < 0) {
            s.points += n.x.size();
            ++s.leaves;
            s.deepestLeaf = std::max<int>(s.deepestLeaf, n.depth);
        } else {
            // Splitting empties a node, so this sum stays 0 while Insert keeps points in leaves
            // only.
            s.innerPoints += n.x.size();
        }
    }
    return s;
}
