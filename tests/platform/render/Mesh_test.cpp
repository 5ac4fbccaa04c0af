/*
 * Checks how a mesh keeps its vertices, triangles, normals and bounds consistent, and how a filter
 * gives an object its own copy to deform. Normals and bounds are derived data: new vertices leave
 * them stale until they are recalculated or handed in ready-made. Triangles are checked against
 * the vertex count whenever either side changes.
 */
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;

// Lies flat in the plane y = 0. The winding 0, 2, 1 decides the side the normal points to, so the
// expected normals below depend on it.
std::shared_ptr<render::Mesh> Triangle() {
    auto mesh = std::make_shared<render::Mesh>();
    mesh->name = "Tri";
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    mesh->SetTriangles({0, 2, 1});
    return mesh;
}

TEST(Mesh, VerticesAreReadAsACopyAndWrittenBack) {
    auto mesh = Triangle();
    std::vector<Vector3> copy = mesh->vertices();
    // Changes only the copy; the mesh sees it once it is set back.
    copy[0] = {5, 5, 5};
    EXPECT_EQ(mesh->vertexView()[0], Vector3{});
    mesh->SetVertices(copy);
    EXPECT_EQ(mesh->vertexView()[0], (Vector3{5, 5, 5}));
    EXPECT_EQ(mesh->triangles().size(), 3u);  // same count: the triangles stay
}

TEST(Mesh, BoundsAndNormalsChangeOnlyWhenRecalculated) {
    auto mesh = Triangle();
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    ASSERT_EQ(mesh->normals().size(), 3u);
    EXPECT_EQ(mesh->normals()[0], (Vector3{0, 1, 0}));  // clockwise seen from above: up in a left-handed frame
    EXPECT_EQ(mesh->bounds().max(), (Vector3{1, 0, 1}));

    // Stands the triangle up in the plane z = 0. With the winding 0, 2, 1 the edges (0, 1, 0) and
    // (2, 0, 0) have the cross product (0, 0, -2), which gives the normal (0, 0, -1).
    mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(mesh->bounds().max(), (Vector3{1, 0, 1}));  // stale until asked
    EXPECT_EQ(mesh->normals()[0], (Vector3{0, 1, 0}));
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->bounds().max(), (Vector3{2, 1, 0}));
    EXPECT_EQ(mesh->normals()[0], (Vector3{0, 0, -1}));
}

TEST(Mesh, TrianglesOutsideTheVerticesAreDropped) {
    auto mesh = Triangle();
    // Of the seven indices 0, 1, 2 fit, 0, 1, 9 points past the three vertices, and the last 1
    // does not make up a triangle.
    mesh->SetTriangles({0, 1, 2, 0, 1, 9, 1});
    EXPECT_EQ(mesh->triangles(), (std::vector<std::uint32_t>{0, 1, 2}));
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});  // fewer vertices: the triangle no longer fits
    EXPECT_TRUE(mesh->triangles().empty());
    EXPECT_TRUE(mesh->normals().empty());
}

TEST(Mesh, NormalsAndBoundsComputedElsewhereMatchTheMeshsOwn) {
    auto own = Triangle();
    auto handed = Triangle();
    const std::vector<Vector3> moved{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    own->SetVertices(moved);
    own->RecalculateNormals();
    own->RecalculateBounds();

    std::vector<Vector3> normals;
    // The static functions work on plain vectors and leave the mesh alone, so the results can be
    // prepared first and handed over afterwards.
    render::Mesh::ComputeNormals(moved, *handed->sharedTriangles(), normals);
    Vector3 lo, hi;
    const bool any = render::Mesh::ComputeBounds(moved, lo, hi);
    handed->SetVertices(moved);
    (void)handed->ReplaceNormals(normals);
    handed->SetComputedBounds(any, lo, hi);
    EXPECT_EQ(handed->normals(), own->normals());
    EXPECT_EQ(handed->bounds().center, own->bounds().center);
    EXPECT_EQ(handed->bounds().extents, own->bounds().extents);
    EXPECT_EQ(handed->boundsMax(), own->boundsMax());

    // Normals that do not fit the vertices are refused: the mesh computes its own instead.
    const std::vector<Vector3> wrong(2);
    // Two normals cannot serve three vertices, so the call gives back the very vector it was
    // passed.
    EXPECT_EQ(handed->ReplaceNormals(wrong), wrong);
    EXPECT_EQ(handed->normals(), own->normals());

    // A worker's hold on the triangles outlives the mesh getting new ones.
    const auto held = handed->sharedTriangles();
    // The new triangles must go into a fresh array: editing the shared one would change what the
    // holder is still reading.
    handed->SetTriangles({0, 1, 2});
    EXPECT_EQ(*held, (std::vector<std::uint32_t>{0, 2, 1}));
}

class MeshFilterTest : public testing_support::EngineTest {};

TEST_F(MeshFilterTest, EachObjectDeformsItsOwnInstance) {
    auto asset = Triangle();
    auto& a = engine->CreateObject("A").AddComponent<render::MeshFilter>(asset);
    auto& b = engine->CreateObject("B").AddComponent<render::MeshFilter>(asset);
    EXPECT_FALSE(a.hasInstance());
    // The first call makes the instance from the shared asset, and later calls return that same
    // one. Until then hasInstance() is false.
    render::Mesh* mine = a.mesh();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine, a.mesh());
    EXPECT_EQ(mine->name, "Tri (Instance)");
    mine->SetVertices({{9, 9, 9}, {1, 0, 0}, {0, 0, 1}});
    // Both the other filter's instance and the asset must keep the origin as their first vertex.
    EXPECT_EQ(b.mesh()->vertexView()[0], Vector3{});
    EXPECT_EQ(asset->vertexView()[0], Vector3{});
    EXPECT_EQ(render::MeshFilter{}.mesh(), nullptr);
}

} // namespace
