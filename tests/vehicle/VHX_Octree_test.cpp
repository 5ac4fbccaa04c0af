#include "vehicle/VHX_Octree.h"

#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine::Vector3;

// A root box as min and max corners (faces inclusive).
struct Box {
    Vector3 lo, hi;
    bool Contains(Vector3 p) const {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    Vector3 center() const { return (lo + hi) * 0.5f; }
};

struct PointSet {
    std::vector<Vector3> points;
    Box box;  // the root box (usually the points' own bounds)
};

Box BoundsOf(const std::vector<Vector3>& points) {
    Vector3 lo = points.front(), hi = points.front();
    for (const Vector3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {lo, hi};
}

// The reference: depth-first over the same tree rules, but without any pruning or ordering tricks
// is hard to write independently, so the brute force answers the distance, and the first point
// in depth-first order among the nearest answers the tie.
struct Reference {
    float sqrDistance;
    std::vector<Vector3> nearest;  // every stored point at that distance
};

Reference BruteForce(const std::vector<Vector3>& stored, Vector3 q) {
    Reference r{std::numeric_limits<float>::infinity(), {}};
    for (const Vector3& p : stored) {
        const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < r.sqrDistance) {
            r.sqrDistance = d;
            r.nearest = {p};
        } else if (d == r.sqrDistance) {
            r.nearest.push_back(p);
        }
    }
    return r;
}

float SqrDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

PointSet Uniform(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    PointSet s;
    for (std::size_t i = 0; i < n; ++i) s.points.push_back({u(rng), u(rng) * 0.5f, u(rng) * 1.2f});
    s.box = BoundsOf(s.points);
    return s;
}

PointSet Clustered(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 0.01f);
    std::uniform_int_distribution<int> which(0, 3);
    const Vector3 centres[] = {{-1, 0, 0}, {1, 0.5f, 0}, {0, 0, 2}, {0.001f, 0.001f, 2}};
    PointSet s;
    for (std::size_t i = 0; i < n; ++i) s.points.push_back(centres[which(rng)] + Vector3{g(rng), g(rng), g(rng)});
    s.box = BoundsOf(s.points);
    return s;
}

// A grid that snaps to a few values: many exact ties and many points on child faces.
PointSet Lattice(std::size_t n) {
    PointSet s;
    for (std::size_t i = 0; i < n; ++i)
        s.points.push_back({static_cast<float>(i % 9) * 0.25f - 1.0f, static_cast<float>((i / 9) % 5) * 0.5f,
                            static_cast<float>((i / 45) % 7) * 0.125f});
    s.box = BoundsOf(s.points);
    return s;
}

// Flat along y (zero extent), with the box's extreme corners and faces among the points.
PointSet FlatWithCorners(std::size_t n, unsigned seed) {
    PointSet s = Uniform(n, seed);
    for (Vector3& p : s.points) p.y = 0.25f;
    s.box = BoundsOf(s.points);
    const Vector3 lo = s.box.lo, hi = s.box.hi;
    s.points.push_back(hi);
    s.points.push_back(lo);
    s.points.push_back({hi.x, 0.25f, lo.z});
    s.box = BoundsOf(s.points);
    return s;
}

PointSet Identical(std::size_t n) {
    PointSet s;
    s.points.assign(n, Vector3{0.3f, -0.7f, 1.1f});
    s.box = {{-1, -1, -1}, {1, 1, 2}};
    return s;
}

// Bounds taken before the mesh changed: a few points lie outside the root box.
PointSet StaleBounds(std::size_t n, unsigned seed) {
    PointSet s = Uniform(n, seed);
    s.box = BoundsOf(s.points);
    for (std::size_t i = 0; i < 20; ++i) s.points[i * 37] = s.points[i * 37] + Vector3{5.0f, 0, 0};
    return s;
}

struct Case {
    const char* name;
    std::function<PointSet()> make;
};

class OctreeAgainstBruteForce : public testing::TestWithParam<Case> {};

TEST_P(OctreeAgainstBruteForce, NearestDistanceAndTieBreakMatch) {
    const PointSet set = GetParam().make();
    VHX_Octree tree(set.box.lo, set.box.hi);
    for (const Vector3& p : set.points) tree.Insert(p);

    // Stored: everything while the root is a leaf, otherwise what lies in the root box.
    std::vector<Vector3> stored;
    for (const Vector3& p : set.points)
        if (tree.rootIsLeaf() || set.box.Contains(p)) stored.push_back(p);
    const VHX_Octree::Stats stats = tree.Statistics();
    EXPECT_EQ(stats.points, stored.size());
    EXPECT_EQ(stats.innerPoints, 0u);
    EXPECT_LE(stats.deepestLeaf, VHX_Octree::maxDepth);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    std::vector<Vector3> queries;
    for (int i = 0; i < 150; ++i) queries.push_back({u(rng), u(rng), u(rng)});  // many outside the box
    for (int i = 0; i < 100; ++i) queries.push_back(set.points[static_cast<std::size_t>(i * 131) % set.points.size()]);
    queries.push_back(set.box.hi);
    queries.push_back(set.box.lo);
    queries.push_back(set.box.center());
    for (const Vector3& q : queries) {
        SCOPED_TRACE(testing::Message() << "query " << q.x << " " << q.y << " " << q.z);
        const Reference ref = BruteForce(stored, q);
        const Vector3 found = tree.FindNearestVertex(q);
        ASSERT_EQ(SqrDistance(found, q), ref.sqrDistance);
        bool among = false;
        for (const Vector3& p : ref.nearest) among = among || p == found;
        EXPECT_TRUE(among);
        // The hit test answers the same as the nearest distance, also exactly at it.
        for (float r2 : {0.0f, 0.01f, 0.5625f, ref.sqrDistance}) EXPECT_EQ(tree.AnyWithin(q, r2), ref.sqrDistance <= r2) << r2;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PointSets, OctreeAgainstBruteForce,
    testing::Values(Case{"uniform_300", [] { return Uniform(300, 1); }}, Case{"uniform_5001", [] { return Uniform(5001, 2); }},
                    Case{"uniform_45000", [] { return Uniform(45000, 3); }}, Case{"clustered_12000", [] { return Clustered(12000, 4); }},
                    Case{"lattice_20000", [] { return Lattice(20000); }}, Case{"flat_corners_9000", [] { return FlatWithCorners(9000, 5); }},
                    Case{"identical_5001", [] { return Identical(5001); }}, Case{"stale_bounds_8000", [] { return StaleBounds(8000, 6); }},
                    Case{"stale_bounds_leaf_100", [] { return StaleBounds(1000, 8); }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Among equally near points the first in depth-first order wins (children 0..7, then list order),
// whatever order the search looks at the boxes in.
TEST(VHX_Octree, TiesGoToTheFirstPointInDepthFirstOrder) {
    // 5001 points force a split at the centre (0,0,0); the two candidates sit mirrored around it.
    VHX_Octree tree({-1, -1, -1}, {1, 1, 1});
    const Vector3 low{-0.5f, -0.5f, -0.5f};   // child 0
    const Vector3 high{0.5f, 0.5f, 0.5f};     // child 7
    tree.Insert(high);
    tree.Insert(low);
    for (int i = 0; i < 5000; ++i) tree.Insert({0.9f, -0.9f, 0.9f});  // child 5, far from the query
    ASSERT_FALSE(tree.rootIsLeaf());
    // Both lie 1.125 (squared) from the query, which is nearer child 7's box (0.125) than child
    // 0's (0.25); child 0 still comes first in depth-first order.
    const Vector3 q{-0.25f, -0.25f, 0.5f};
    ASSERT_EQ(SqrDistance(q, low), SqrDistance(q, high));
    EXPECT_EQ(tree.FindNearestVertex(q), low);
    // Within a leaf the earlier point wins.
    VHX_Octree leaf({-1, -1, -1}, {1, 1, 1});
    leaf.Insert(high);
    leaf.Insert(low);
    EXPECT_EQ(leaf.FindNearestVertex({0.0f, 0.0f, 0.0f}), high);
}

TEST(VHX_Octree, SplitsAtMoreThanFiveThousandAndIdenticalPointsReachTheDepthLimit) {
    struct Row {
        const char* what;
        PointSet set;
        bool rootIsLeaf;
        std::size_t leaves;
        int deepest;
    };
    const Row rows[] = {
        {"5000 points: one leaf", Uniform(5000, 9), true, 1, 0},
        {"5001 points: eight children one level down", Uniform(5001, 10), false, 8, 1},
        {"5001 identical points: split at every depth to 20", Identical(5001), false, 1 + 7 * 20, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VHX_Octree tree(row.set.box.lo, row.set.box.hi);
        for (const Vector3& p : row.set.points) tree.Insert(p);
        const VHX_Octree::Stats s = tree.Statistics();
        EXPECT_EQ(tree.rootIsLeaf(), row.rootIsLeaf);
        EXPECT_EQ(s.leaves, row.leaves);
        EXPECT_EQ(s.deepestLeaf, row.deepest);
        EXPECT_EQ(s.points, row.set.points.size());
    }
}

TEST(VHX_Octree, PointsOnTheRootFacesSurviveSplits) {
    // Bounds whose centre arithmetic is inexact in float: a child box built as centre ± half
    // extent would end an ulp short of the face and drop the extreme vertices.
    PointSet set = Uniform(6000, 11);
    const Box box = BoundsOf(set.points);
    auto mesh = std::make_shared<render::Mesh>();
    mesh->SetVertices(set.points);
    mesh->RecalculateBounds();
    render::MeshFilter filter(mesh);
    VHX_Octree tree(filter);  // over the mesh's stored bounds
    for (const Vector3& p : set.points) tree.Insert(p);
    EXPECT_EQ(tree.Statistics().points, set.points.size());
    const Vector3 outside = box.hi + Vector3{1, 1, 1};
    EXPECT_EQ(tree.FindNearestVertex(outside), BruteForce(set.points, outside).nearest.front());
}

TEST(VHX_Octree, EmptyTreeAnswersZero) {
    VHX_Octree tree({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(tree.FindNearestVertex({5, 5, 5}), Vector3{});
    EXPECT_EQ(tree.Statistics().points, 0u);
}

} // namespace
