/*
 * Tests path finding on a mesh built from boxes, and agents that walk the paths found. The mesh
 * tests build straight from the boxes of Yard and query the result. The agent tests put the same
 * yard into a surface component, add an agent to an object and let simulated seconds pass. The
 * last test covers the step before that, turning the colliders of a scene into boxes.
 */
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector3;

// A 40 m square of ground with a wall 20 m long across its middle (x from -10 to 10, at z = 0) and
// a 6 m tall block of 8 m square round (12, 12).
std::vector<nav::NavBox> Yard() {
    // Each box is a centre, a rotation, a full size and whether it can be walked on. The ground's
    // centre at -0.5 with a height of 1 puts its top at y = 0, where the wall and the block stand.
    // The block covers 8 to 16 in both x and z.
    return {{{0.0f, -0.5f, 0.0f}, engine::Quaternion::identity(), {40.0f, 1.0f, 40.0f}, true},
            {{0.0f, 1.5f, 0.0f}, engine::Quaternion::identity(), {20.0f, 3.0f, 1.0f}, false},
            {{12.0f, 3.0f, 12.0f}, engine::Quaternion::identity(), {8.0f, 6.0f, 8.0f}, false}};
}

// Adds up the legs between neighbouring corners. Starting at 1 makes an empty path or a single
// corner 0 m long.
float Length(const std::vector<Vector3>& corners) {
    float metres = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) metres += Vector3::Distance(corners[i - 1], corners[i]);
    return metres;
}

TEST(NavMeshTest, AWayRoundAWallIsLongerThanTheStraightLineAndAvoidsIt) {
    auto mesh = nav::NavMesh::Build(Yard());
    ASSERT_TRUE(mesh) << mesh.error();
    const auto corners = mesh.value()->FindPath({0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 8.0f});
    // Start, end and at least one turn at an end of the wall.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.back().z, 8.0f, 0.3f);
    // The straight line is 16 m. Going by the wall's end at (10, 0) takes two legs of sqrt(100 +
    // 64), about 12.8 m each, so some 25.6 m in all, and a limit of 20 leaves room for the mesh's
    // coarseness.
    EXPECT_GT(Length(corners), 16.0f + 4.0f);
    for (const Vector3& c : corners) EXPECT_FALSE(std::fabs(c.x) < 10.0f && std::fabs(c.z) < 0.5f) << c.x << "," << c.z;
}

TEST(NavMeshTest, PointsAreSampledOntoTheGroundNotTheWallOrBeyondTheYard) {
    auto built = nav::NavMesh::Build(Yard());
    ASSERT_TRUE(built) << built.error();
    const nav::NavMesh& mesh = *built.value();
    struct Case {
        Vector3 point;
        bool found;
    };
    const Case cases[] = {
        {{5.0f, 0.3f, 5.0f}, true},
        {{0.0f, 3.0f, 0.0f}, true},    // on the wall: put beside it, on the ground
        {{60.0f, 0.0f, 0.0f}, false},  // far outside
        {{12.0f, 0.0f, 12.0f}, false}, // inside the block: solid, not a floor under a roof
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        // The middle of the block is 4 m from its nearest side and x = 60 is 40 m past the
        // ground's edge, both further than the 2 m given here. The middle of the wall is only 0.5
        // m from open ground.
        const auto on = mesh.SamplePosition(c.point, 2.0f);
        ASSERT_EQ(on.has_value(), c.found);
        if (on) EXPECT_NEAR(on->y, 0.0f, 0.3f);
    }
}

TEST(NavMeshTest, NothingWalkableIsAnError) {
    EXPECT_FALSE(nav::NavMesh::Build({}));
    // A box that cannot be walked on gives no ground by itself, so this fails just as the empty
    // list does.
    EXPECT_FALSE(nav::NavMesh::Build({{{0, 1, 0}, engine::Quaternion::identity(), {5, 2, 5}, false}}));
}

class NavAgentTest : public testing_support::EngineTest {
protected:
    // The position is set before the component is added, so the agent already stands at its
    // starting point when it comes into being.
    nav::NavMeshAgent& Agent(Vector3 at) {
        auto& object = engine::GameObject::Create("Walker");
        object.transform().SetPosition(at);
        return object.AddComponent<nav::NavMeshAgent>();
    }
    // Call this before setting a destination: with no mesh an agent heads straight for its goal. A
    // failed ASSERT ends only this helper, not the test that called it.
    void Surface() {
        auto& surface = engine::GameObject::Create("Navigation").AddComponent<nav::NavMeshSurface>();
        ASSERT_TRUE(surface.Build(Yard()));
    }
};

TEST_F(NavAgentTest, AnAgentWalksItsPathAtItsSpeedAndArrives) {
    Surface();
    nav::NavMeshAgent& agent = Agent({0.0f, 0.0f, -8.0f});
    ASSERT_TRUE(agent.SetDestination({0.0f, 0.0f, 8.0f}));
    const float total = agent.remainingDistance();
    EXPECT_GT(total, 20.0f);
    agent.speed = 2.0f;
    Seconds(1.0f);
    // One second at 2 m/s uses up 2 m of the path; the tolerance takes in the size of a frame.
    EXPECT_NEAR(agent.remainingDistance(), total - 2.0f, 0.05f);
    EXPECT_NEAR(agent.distanceTravelled(), 2.0f, 0.05f);
    agent.isStopped = true;
    Seconds(1.0f);
    // Stopping holds the agent in place but keeps the path, so the walk can go on from here.
    EXPECT_NEAR(agent.remainingDistance(), total - 2.0f, 0.05f);
    agent.isStopped = false;
    // What is left is total - 2 metres, which takes total / 2 - 1 seconds at 2 m/s, so this wait
    // has a second to spare.
    Seconds(total / 2.0f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {0.0f, 0.0f, 8.0f}), 0.3f);
}

TEST_F(NavAgentTest, WarpPutsTheAgentOnTheMeshOrLeavesItWhereItIs) {
    Surface();
    nav::NavMeshAgent& agent = Agent({5.0f, 0.0f, 5.0f});
    EXPECT_TRUE(agent.Warp({3.0f, 1.2f, 3.0f}));
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.3f);
    EXPECT_FALSE(agent.Warp({100.0f, 0.0f, 0.0f}));
    // The refused warp changed nothing: x is still the 3 of the warp before it.
    EXPECT_NEAR(agent.transform().position().x, 3.0f, 0.3f);
}

TEST_F(NavAgentTest, WithoutAMeshAnAgentWalksStraight) {
    nav::NavMeshAgent& agent = Agent({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(agent.SetDestination({3.0f, 0.0f, 4.0f}));
    // The legs 3 and 4 give a straight line of 5.
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 5.0f);
}

TEST_F(NavAgentTest, TheSurfaceReadsSolidBoxCollidersAndLeavesTriggersOut) {
    physics::PhysicsWorld world;
    auto& root = engine::GameObject::Create("Streets");
    auto& ground = engine::GameObject::Create("Ground", &root.transform());
    ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
    // The collider's own centre is zero, so the -0.5 expected below can come only from the
    // object's transform, while the 40 comes from the collider's size.
    ground.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{40.0f, 1.0f, 40.0f});
    auto& trigger = engine::GameObject::Create("Trigger", &root.transform());
    trigger.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{1.0f, 1.0f, 1.0f}).SetIsTrigger(true);
    std::vector<nav::NavBox> boxes;
    nav::NavMeshSurface::CollectBoxes(root.transform(), true, boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].center.y, -0.5f);
    EXPECT_FLOAT_EQ(boxes[0].size.x, 40.0f);
    EXPECT_TRUE(boxes[0].walkable);
}

} // namespace
