/*
 * Checks the world's spatial queries: rays, swept spheres and sphere overlaps against box, sphere,
 * capsule and mesh colliders. Objects are placed so that the expected hit follows from plain
 * geometry, and many queries run without a step, so they also show that moved, relayered, disabled
 * or destroyed colliders are seen in their current state. Tables of cases vary one scene, with the
 * case name traced on failure. Where a case builds its own objects they are destroyed before the
 * next, because all cases in a test share one world.
 */
#include "tests/platform/physics/PhysicsFixture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace physics_test {
namespace {

using physics::LayerMask;
using physics::Layers;
using physics::QueryTriggerInteraction;

// Boxes 1 m thick along +z, their near faces at 2, 4, 6 and 8 m from the origin.
class RaycastTest : public PhysicsTest {
protected:
    RaycastTest() {
        // The base constructor has already reset the layers, so the default names exist and "Car"
        // takes a fresh user slot.
        water = Layers::NameToLayer("Water");
        car = Layers::AddLayer("Car");
        StaticBox({0, 0, 2.5f}, {1, 1, 1}, "Near", 0);
        StaticBox({0, 0, 4.5f}, {1, 1, 1}, "Wet", water);
        StaticBox({0, 0, 6.5f}, {1, 1, 1}, "Parked", car);
        // This box stands on the layer that the default ray mask leaves out, so it is found only
        // when a mask names that layer or includes everything.
        StaticBox({0, 0, 8.5f}, {1, 1, 1}, "Unseen", Layers::NameToLayer("Ignore Raycast"));
    }
    int water = -1;
    int car = -1;
};

TEST_F(RaycastTest, NearestHitAllowedByTheMask) {
    struct Case {
        const char* what;
        LayerMask mask;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // The boxes stand in one line, so removing a layer from the mask exposes the next box behind
    // it: without layer 0 the hit moves from 2 m to 4 m. An unknown name gives an empty mask and
    // so hits nothing, rather than falling back to the default.
    const Case cases[] = {
        {"default layers", LayerMask::DefaultRaycastLayers(), "Near", 2.0f},
        {"everything but default", LayerMask::DefaultRaycastLayers().Without(0), "Wet", 4.0f},
        {"by name", Layers::GetMask({"Car"}), "Parked", 6.0f},
        {"two names", Layers::GetMask({"Car", "Water"}), "Wet", 4.0f},
        {"ignore raycast asked for", Layers::GetMask({"Ignore Raycast"}), "Unseen", 8.0f},
        {"nothing", LayerMask::Nothing(), nullptr, 0.0f},
        {"unknown name", Layers::GetMask({"NoSuchLayer"}), nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask);
        ASSERT_EQ(hit.has_value(), c.expected != nullptr);
        // No hit is the right answer for the cases without an expected name, and an empty result
        // must not be read.
        if (!hit) continue;
        EXPECT_EQ(hit->gameObject->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
        EXPECT_FALSE(hit->rigidbody);
        EXPECT_EQ(hit->collider.Get(), hit->gameObject->GetComponent<physics::BoxCollider>());
    }
}

TEST_F(RaycastTest, ALayerChangedAfterAQueryIsSeenByTheNext) {
    auto first = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(first);
    GameObject& nearest = *first->gameObject.Get();
    ASSERT_EQ(nearest.name(), "Near");
    // The first query has already run with the old layer, so a result kept from it would still
    // name "Near". Off the default mask, it lets the ray through to "Wet" at 4 m.
    nearest.SetLayer(Layers::NameToLayer("Ignore Raycast"));
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Wet");
    // Now both boxes are on the water layer, and the nearer one must win again at 2 m.
    nearest.SetLayer(water);
    hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::GetMask({"Water"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Near");
}

TEST_F(PhysicsTest, RaysDownAlongARowOfTilesMeetATileWhateverCellTheyFallIn) {
    // Tiles 10 m wide over x 0..200; a far tile stretches the grid's cells to a size that is no
    // power of two.
    struct Case {
        const char* what;
        bool farTile;
    };
    for (const Case& c : {Case{"a small world", false}, Case{"a world thousands of metres across", true}}) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> tiles;
        // Tile i covers x from 10i to 10i + 10 and its top is at y 0, so the row has no gaps and
        // each ray from y 5 should travel exactly 5 m.
        for (int i = 0; i < 20; ++i)
            tiles.push_back(&StaticBox({5.0f + 10.0f * static_cast<float>(i), -0.5f, 0}, {10, 1, 10}, "Tile"));
        if (c.farTile) tiles.push_back(&StaticBox({6000, -0.5f, 0}, {10, 1, 10}, "Far Tile"));
        int missed = 0;
        // The step of 0.37 does not divide the tile width, so the rays strike at many different
        // offsets, both close to the seams and away from them.
        for (float x = 0.05f; x < 199.95f; x += 0.37f) {
            auto hit = world.Raycast({x, 5, 1}, {0, -1, 0}, 10.0f);
            // A hit at the wrong distance counts as a miss too, so finding some other surface does
            // not pass.
            if (!hit || std::fabs(hit->distance - 5.0f) > 1e-3f) ++missed;
        }
        EXPECT_EQ(missed, 0);
        // The first case's tiles must be gone before the second builds its row, or they would
        // answer the rays in its place.
        for (GameObject* tile : tiles) engine::Engine::DestroyImmediate(tile);
    }
}

TEST_F(RaycastTest, MaxDistanceAndDegenerateRays) {
    // The nearest face is 2 m away, so a reach of 1.5 falls short and 2.5 gets there. The calls
    // after these give a zero direction, a negative reach and a NaN origin, each of which must
    // yield no hit.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 1.5f));
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 2.5f));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
    EXPECT_FALSE(world.Raycast({NAN, 0, 0}, {0, 0, 1}, 10.0f));
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 5}, physics::kInfinity));  // direction need not be unit
}

TEST_F(RaycastTest, RaycastAllIsSortedNearestFirst) {
    // The mask includes everything, so the box on the "Ignore Raycast" layer counts as the fourth
    // hit.
    auto hits = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything());
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].gameObject->name(), "Near");
    EXPECT_EQ(hits[3].gameObject->name(), "Unseen");
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; }));
}

// Three things now stand in the ray's way in order: the body's box from z 0.75, the trigger from
// 1.75 and "Near" from 2. Skipping one exposes the next, so the name that comes back shows exactly
// what was skipped.
TEST_F(RaycastTest, IgnoredBodyAndTriggersAreSkippedWhenAsked) {
    auto& own = engine->CreateObject("Own");
    own.transform().SetPosition({0, 0, 1});
    own.AddComponent<physics::Rigidbody>().SetIsKinematic(true);
    own.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{0.5f, 0.5f, 0.5f});
    auto& mist = StaticBox({0, 0, 1.8f}, {1, 1, 0.1f}, "Mist");
    mist.GetComponent<physics::BoxCollider>()->SetIsTrigger(true);
    auto* body = own.GetComponent<physics::Rigidbody>();

    struct Case {
        const char* what;
        QueryTriggerInteraction triggers;
        const physics::Rigidbody* ignore;
        const char* expected;
    };
    const Case cases[] = {
        {"own body hit", QueryTriggerInteraction::Ignore, nullptr, "Own"},
        {"own body skipped", QueryTriggerInteraction::Ignore, body, "Near"},
        {"trigger seen", QueryTriggerInteraction::Collide, body, "Mist"},
        {"trigger seen by default", QueryTriggerInteraction::UseGlobal, body, "Mist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), c.triggers, c.ignore);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->name(), c.expected);
    }
    // With the global setting off, UseGlobal must act like Ignore. The same ray that met "Mist" by
    // default now goes on to "Near".
    world.SetQueriesHitTriggers(false);
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), QueryTriggerInteraction::UseGlobal, body);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Near");
}

TEST_F(PhysicsTest, RaycastOnACompoundNamesTheChildColliderAndTheBody) {
    auto& car = engine->CreateObject("Car");
    car.transform().SetPosition({0, 0, 5});
    auto& body = car.AddComponent<physics::Rigidbody>(1000.0f);
    body.SetIsKinematic(true);
    // The car's box fills y -0.5 to 0.5 and z 3 to 7, and the roof y 0.5 to 1.5 and z 4.5 to 5.5.
    // The ray at height 0 therefore meets the car at 3 m, and the one at height 1 passes over it
    // to the roof at 4.5 m.
    car.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{2, 1, 4});
    auto& roof = engine->CreateObject("Roof", &car.transform());
    roof.transform().SetLocalPosition({0, 1, 0});
    roof.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1});

    auto low = world.Raycast({0, 0, 0}, {0, 0, 1});
    auto high = world.Raycast({0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->gameObject->name(), "Car");
    EXPECT_NEAR(low->distance, 3.0f, 1e-3f);
    EXPECT_EQ(high->gameObject->name(), "Roof");
    EXPECT_NEAR(high->distance, 4.5f, 1e-3f);
    // The hit names the child that owns the collider, but the body is the one on the parent.
    EXPECT_EQ(high->rigidbody.Get(), &body);
    EXPECT_EQ(high->collider->attachedRigidbody(), &body);
}

// A body placed through the Rigidbody (as a network copy is corrected) is found where it now stands,
// turned as it now is, by every kind of query before the next step.
TEST_F(PhysicsTest, QueriesSeeABodyPlacedByHandBeforeTheNextStep) {
    auto& plank = engine->CreateObject("Plank");
    plank.transform().SetPosition({0, 0, -50});
    auto& body = plank.AddComponent<physics::Rigidbody>(10.0f);
    body.SetUseGravity(false);
    plank.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{0.5f, 0.5f, 4.0f});  // long along z
    // The step lets the world simulate the body at its old pose first, so the queries below have a
    // stale place they could wrongly answer from.
    Steps(1);
    // Now at (20, 0, 0), turned a quarter about y: long along x, reaching x 18 to 22.
    body.SetPosition({20, 0, 0});
    body.SetRotation(engine::Quaternion::Euler(0, 90, 0));

    struct Case {
        const char* what;
        std::function<bool(physics::PhysicsWorld&)> findsThePlank;
    };
    // Generic, so that it takes the result of a ray or a swept sphere alike; an empty result
    // counts as not found.
    auto named = [](const auto& hit) { return hit && hit->gameObject->name() == "Plank"; };
    // The points lie near the ends of the turned plank. Moved but not turned, it would cover only
    // x 19.75 to 20.25, so a query at 21.5 or 18.5 succeeds only if both the new position and the
    // new rotation are used.
    const Case cases[] = {
        {"ray down onto its far end", [&](physics::PhysicsWorld& w) { return named(w.Raycast({21.5f, 2, 0}, {0, -1, 0}, 5.0f)); }},
        {"every hit of a ray", [&](physics::PhysicsWorld& w) {
             auto hits = w.RaycastAll({21.5f, 2, 0}, {0, -1, 0}, 5.0f);
             // Exactly one hit is required, so the plank may not be listed twice.
             return hits.size() == 1 && hits.front().gameObject->name() == "Plank";
         }},
        {"sphere swept down", [&](physics::PhysicsWorld& w) { return named(w.SphereCast({18.5f, 3, 0}, 0.2f, {0, -1, 0}, 5.0f)); }},
        {"sphere overlapping its end", [&](physics::PhysicsWorld& w) {
             auto found = w.OverlapSphere({21.8f, 0, 0}, 0.3f);
             return found.size() == 1 && found.front()->gameObject().name() == "Plank";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.findsThePlank(world));
    }
    // Where it stood, nothing is left.
    EXPECT_FALSE(world.Raycast({0, 2, -50}, {0, -1, 0}, 5.0f));
}

TEST_F(PhysicsTest, ScaleAppliesToShapes) {
    auto& box = StaticBox({0, 0, 10}, {1, 1, 1}, "Big");
    box.transform().SetLocalScale({1, 1, 4});
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    // A scale of 4 turns the half depth of 0.5 into 2, so the box spans z 8 to 12.
    EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);
    EXPECT_NEAR(box.GetComponent<physics::BoxCollider>()->bounds().extents.z, 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, MovedStaticColliderIsSeenAfterSyncTransforms) {
    auto& box = StaticBox({0, 0, 10}, {1, 1, 1}, "Box");
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    box.transform().SetPosition({0, 5, 10});
    // The box has no body and was moved through its transform, so the move is handed to the world
    // explicitly before the queries. Both the old place and the new one are checked, as a copy
    // left behind would still be hit.
    world.SyncTransforms();
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, SphereCastFindsWhatARayMisses) {
    StaticBox({0.8f, 0, 5}, {1, 1, 1}, "Side");  // its near face spans x 0.3..1.3
    // The ray runs along x 0 and passes the box's edge with 0.3 m to spare, less than the sphere's
    // radius of 0.5.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 20.0f));
    auto hit = world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Side");
    // The sphere's rim first meets the face at z 4.5 where the face's left edge is 0.3 m aside.
    // Box edges are rounded by the 4 cm collision margin, so the touch comes a little later.
    float expected = 4.5f - std::sqrt(0.5f * 0.5f - 0.3f * 0.3f);
    // sqrt(0.25 - 0.09) is 0.4, so the sphere's centre should have travelled about 4.1 m.
    EXPECT_NEAR(hit->distance, expected, 0.03f);
    EXPECT_NEAR(hit->point.z, 4.5f, 0.02f);
    // The same sweep finds nothing when the mask leaves out the box's layer, or when its reach of
    // 3 m ends before the touch near 4.1 m.
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, Layers::GetMask({"Water"})));
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.0f));
}

TEST_F(PhysicsTest, OverlapSphereListsEachTouchedColliderOnce) {
    int water = Layers::NameToLayer("Water");
    StaticBox({1, 0, 0}, {1, 1, 1}, "Right");
    StaticBox({-1, 0, 0}, {1, 1, 1}, "Left", water);
    StaticBox({5, 0, 0}, {1, 1, 1}, "Far");
    // The names are sorted so that the test does not depend on the order in which colliders are
    // returned.
    auto names = [](const std::vector<physics::Collider*>& found) {
        std::vector<std::string> out;
        for (auto* c : found) out.push_back(c->gameObject().name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The inner faces of the two near boxes are 0.5 m from the centre, so a radius of 0.75 touches
    // both and 0.25 neither. The far box begins at 4.5 m.
    EXPECT_EQ(names(world.OverlapSphere({0, 0, 0}, 0.75f)), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(names(world.OverlapSphere({0, 0, 0}, 0.75f, Layers::GetMask({"Water"}))), (std::vector<std::string>{"Left"}));
    EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 0.25f).empty());
}

TEST_F(PhysicsTest, MeshColliderHoldsABallAndAnswersRays) {
    auto& floor = engine->CreateObject("Floor");
    std::vector<Vector3> vertices{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Two triangles make the square. Their corners are ordered so that the cross product of the
    // first two edges from corner 0 points to +y, which is the side the ray and the ball come
    // from.
    floor.AddComponent<physics::MeshCollider>(vertices, std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2});
    auto hit = world.Raycast({1, 3, 1}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    auto& ball = Ball({0, 1, 0});
    Steps(50);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, BadMeshIndicesAreDroppedWithAWarning) {
    auto& floor = engine->CreateObject("Floor");
    std::vector<Vector3> vertices{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}};
    // Of these seven indices, only the first three form a usable triangle: 7 is beyond the three
    // vertices, and the last index has no partners.
    floor.AddComponent<physics::MeshCollider>(vertices, std::vector<std::uint32_t>{0, 2, 1, 0, 7, 2, 1});
    // The remaining triangle covers the half of the square where x is at least z, so the ray is
    // aimed at x 1, z -1.
    EXPECT_TRUE(world.Raycast({1, 3, -1}, {0, -1, 0}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "dropped"));
}

TEST_F(PhysicsTest, RemovedCollidersAndBodiesLeaveTheWorld) {
    auto& box = StaticBox({0, 0, 5}, {1, 1, 1}, "Box");
    auto& ball = Ball({0, 10, 0});
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(world.colliderCount(), 2u);
    // The body is counted after a step, whereas colliders are counted without one.
    Steps(1);
    EXPECT_EQ(world.bodyCount(), 1u);

    engine::Engine::DestroyImmediate(box.GetComponent<physics::BoxCollider>());
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(world.colliderCount(), 1u);

    // Only the body is destroyed; the ball's collider stays and is expected to keep answering
    // rays.
    engine::Engine::DestroyImmediate(ball.GetComponent<physics::Rigidbody>());
    Steps(1);
    EXPECT_EQ(world.bodyCount(), 0u);
    // Without its body the ball's collider is static scenery now.
    float y = ball.transform().position().y;
    Steps(10);
    // An exact comparison is intended: a ball without a body must not move at all, not even by a
    // rounding error.
    EXPECT_EQ(ball.transform().position().y, y);
    EXPECT_TRUE(world.Raycast({0, 20, 0}, {0, -1, 0}));

    // Destroy is the deferred form, so a step is run before the world is checked.
    engine::Engine::Destroy(&ball);
    Steps(1);
    EXPECT_EQ(world.colliderCount(), 0u);
    EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, -1, 0}));

    auto& hidden = StaticBox({0, 0, 5}, {1, 1, 1}, "Hidden");
    // An inactive object must vanish from queries at once and return when reactivated, without a
    // step in between.
    hidden.SetActive(false);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    hidden.SetActive(true);
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, CapsuleAlongEachAxisReachesItsLength) {
    const struct {
        physics::CapsuleCollider::Axis axis;
        Vector3 from, direction;
    } cases[] = {
        {physics::CapsuleCollider::Axis::X, {-5, 0, 0}, {1, 0, 0}},
        {physics::CapsuleCollider::Axis::Y, {0, -5, 0}, {0, 1, 0}},
        {physics::CapsuleCollider::Axis::Z, {0, 0, -5}, {0, 0, 1}},
    };
    auto& o = engine->CreateObject("Capsule");
    // The length of 3 includes the rounded ends, so each tip is 1.5 m from the centre and a ray
    // from 5 m away travels 3.5 m. If the caps were added on top, it would travel only 3 m.
    auto& capsule = o.AddComponent<physics::CapsuleCollider>(0.5f, 3.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        // The same capsule is turned for each case, so the query must notice the new direction
        // without a step.
        capsule.SetDirection(c.axis);
        auto hit = world.Raycast(c.from, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    }
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// Wheels ray-cast onto city-sized ground boxes: the hit height must not wander with the box size.
TEST_F(PhysicsTest, RaycastOnALargeBoxHitsItsTopExactly) {
    StaticBox({0, -0.5f, 0}, {600, 1, 600}, "Ground");
    for (float x : {-250.0f, -31.7f, 0.0f, 12.3f, 199.0f}) {
        SCOPED_TRACE(x);
        // Making z half of x spreads the hits over both axes, up to z -125 at x -250, which is
        // still inside the 300 m half width.
        auto hit = world.Raycast({x, 1.0f, x * 0.5f}, {0, -1, 0}, 5.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    }
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// Rays that pass close to a box's edges and corners, graze its faces, start inside it, or meet it
// turned and scaled: each hits exactly where the box is, or misses it.
TEST_F(PhysicsTest, RaysNearBoxEdgesHitOnlyTheBoxItself) {
    StaticBox({0, 0, 5}, {2, 2, 2}, "Cube");  // x and y -1..1, z 4..6
    struct Case {
        const char* what;
        Vector3 from, direction;
        float distance;  // < 0: no hit
        Vector3 normal;
    };
    // The straight rays miss or hit by margins of 1 to 5 mm. The slanted pair starts 2 m from the
    // side face: a slope of 0.5 climbs to y 1, right at the edge, after 2 * sqrt(1.25) or about
    // 2.24 m, while 0.51 climbs to 1.02 and passes over. A ray that starts inside reports distance
    // 0.
    const Case cases[] = {
        {"just inside the top edge", {0, 0.999f, 0}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        {"just above the top edge", {0, 1.001f, 0}, {0, 0, 1}, -1.0f, {}},
        {"just inside a corner", {0.999f, -0.999f, 0}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        {"just outside a corner", {1.001f, 1.001f, 0}, {0, 0, 1}, -1.0f, {}},
        {"down onto the top near its edge", {0.995f, 3, 5.995f}, {0, -1, 0}, 2.0f, {0, 1, 0}},
        {"down beside the top", {1.005f, 3, 5}, {0, -1, 0}, -1.0f, {}},
        {"slanted onto the side face", {-3, 0, 5}, {1, 0.5f, 0}, 2.0f * std::sqrt(1.25f), {-1, 0, 0}},
        {"slanted over the edge", {-3, 0, 5}, {1, 0.51f, 0}, -1.0f, {}},
        {"from inside", {0, 0, 5}, {0, -1, 0}, 0.0f, {0, -1, 0}},
        {"pointing away", {0, 0, 8}, {0, 0, 1}, -1.0f, {}},
        {"ends just short", {0, 0, 0}, {0, 0, 1}, -1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The face is at 4 m, so a reach of 3.99 stops 1 cm before it.
        const float reach = std::string(c.what) == "ends just short" ? 3.99f : 20.0f;
        auto hit = world.Raycast(c.from, c.direction, reach);
        ASSERT_EQ(hit.has_value(), c.distance >= 0.0f);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // Distance is measured in metres even when the direction is not of unit length, so the
        // direction is normalized before the expected point is computed.
        const Vector3 expected = c.from + c.direction.normalized() * c.distance;
        EXPECT_NEAR((hit->point - expected).magnitude(), 0.0f, 1e-3f);
        // For a ray that starts inside, only the hit, its distance and its point are checked, not
        // its normal.
        if (c.distance > 0.0f) {
            EXPECT_NEAR(Vector3::Dot(hit->normal, c.normal), 1.0f, 1e-3f);
        }
    }
}

TEST_F(PhysicsTest, RaysMeetTurnedAndScaledBoxesWhereTheyStand) {
    auto& turned = StaticBox({10, 0, 0}, {2, 2, 2}, "Turned");
    turned.transform().SetRotation(engine::Quaternion::Euler(0, 45, 0));
    auto& flat = StaticBox({-10, 0, 0}, {1, 1, 1}, "Flat");
    flat.transform().SetLocalScale({4, 0.5f, 4});  // top at y 0.25
    auto& tilted = StaticBox({0, 0, -10}, {4, 1, 4}, "Tilted");
    tilted.transform().SetRotation(engine::Quaternion::Euler(0, 0, 30));

    // The turned cube shows its edge to a ray along x: sqrt(2) from its centre.
    auto edge = world.Raycast({5, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->gameObject->name(), "Turned");
    EXPECT_NEAR(edge->distance, 5.0f - std::sqrt(2.0f), 1e-3f);
    // Turned by 45 degrees, the cube reaches sqrt(2), about 1.414, to the side. A ray at z 1.45
    // passes just beyond that.
    auto beside = world.Raycast({5, 0, 1.45f}, {1, 0, 0});
    EXPECT_FALSE(beside && beside->gameObject->name() == "Turned");

    // Scaled by 4, the box covers x -12 to -8 and z -2 to 2. This ray lands 0.1 m inside a corner,
    // and the one at x -7.9 passes 0.1 m outside.
    auto top = world.Raycast({-8.1f, 2, 1.9f}, {0, -1, 0});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->gameObject->name(), "Flat");
    EXPECT_NEAR(top->point.y, 0.25f, 1e-3f);
    EXPECT_FALSE(world.Raycast({-7.9f, 2, 0}, {0, -1, 0}, 5.0f));

    // Down onto a slope of 30 degrees: the hit lies on the slope's top face and the normal is its up.
    auto slope = world.Raycast({1, 5, -10}, {0, -1, 0}, 10.0f);
    ASSERT_TRUE(slope);
    EXPECT_EQ(slope->gameObject->name(), "Tilted");
    const Vector3 up = tilted.transform().up();
    // Measured from the centre along the box's own up axis, each point of the top face lies at
    // half the thickness, 0.5, so the check holds wherever on the slope the ray lands.
    EXPECT_NEAR(Vector3::Dot(slope->point - tilted.transform().position(), up), 0.5f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(slope->normal, up), 1.0f, 1e-4f);
}

} // namespace
} // namespace physics_test
