/*
 * Checks that the physics world and the engine can come and go in either order. A ball dropped in
 * an engine registers with whichever world is current, and its fall and the collider count show
 * whether that world is stepped and knows its objects.
 */
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Vector3;

engine::GameObject& DropBall(engine::Engine& e) {
    auto& ball = e.CreateObject("Ball");
    ball.transform().SetPosition({0, 10, 0});
    ball.AddComponent<physics::SphereCollider>(0.5f);
    ball.AddComponent<physics::Rigidbody>(1.0f);
    return ball;
}

TEST(PhysicsWorldLifetime, WorldMadeOnFirstUseStepsWithEachEngine) {
    testing_support::LogCapture log;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Lives for one round, so the second round has a new engine. A world tied only to the
        // first engine would leave this ball hanging at 10.
        engine::Engine e;
        auto& ball = DropBall(e);
        e.StepFrames(30);
        EXPECT_TRUE(physics::PhysicsWorld::Exists());
        EXPECT_LT(ball.transform().position().y, 9.0f);
        EXPECT_EQ(physics::PhysicsWorld::Get().colliderCount(), 1u);
    }
    EXPECT_EQ(physics::PhysicsWorld::Get().colliderCount(), 0u);  // the engines took their objects along
}

TEST(PhysicsWorldLifetime, ExplicitWorldAdoptsWhatIsAlreadyActive) {
    testing_support::LogCapture log;
    engine::Engine e;
    auto& ball = DropBall(e);  // registers with a world made on first use
    e.StepFrames(3);
    auto world = std::make_unique<physics::PhysicsWorld>();
    // The new world takes over as the current one and counts the ball, though the ball was
    // registered before it existed.
    EXPECT_EQ(&physics::PhysicsWorld::Get(), world.get());
    EXPECT_EQ(world->colliderCount(), 1u);
    float y = ball.transform().position().y;
    e.StepFrames(10);
    EXPECT_LT(ball.transform().position().y, y);
    // Gone before the engine: the components are left alone, and nothing dangles.
    world.reset();
    e.StepFrames(3);
    // The ball's components are torn down here after their world has gone, so they must not reach
    // back into it.
    engine::Engine::DestroyImmediate(&ball);
}

} // namespace
