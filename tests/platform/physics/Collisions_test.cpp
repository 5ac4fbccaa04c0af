/*
 * Drives small scenes of boxes and balls through fixed 0.02 s steps and checks which collision and
 * trigger hooks fire, how often and with what data. Each test builds its objects, attaches a
 * HookRecorder to those it watches, steps the world, then compares the recorded events and final
 * positions with simple free-fall arithmetic. The step counts are chosen so that a body that is
 * held and one that falls end up far apart, which keeps the thresholds loose. Layer rules,
 * colliders and objects are also changed in the middle of a contact, to check that the touching
 * pair is dropped.
 */
#include "tests/platform/physics/PhysicsFixture.h"

#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physics_test {
namespace {

using CollisionTest = PhysicsTest;

TEST_F(CollisionTest, DroppedBallEntersOnceWithImpulseOfItsMomentumThenStaysThenExitsWhenLifted) {
    auto& ground = Ground();
    auto& groundHooks = ground.AddComponent<HookRecorder>();
    // The radius of 0.5 puts the ball's lowest point at y 1, so it falls exactly 1 m before it
    // meets the ground's top at y 0.
    auto& ball = Ball({0, 1.5f, 0}, 0.5f, 2.0f);
    auto& hooks = ball.AddComponent<HookRecorder>();

    // The fall takes sqrt(2 / 9.81), about 0.45 s or 23 steps, which leaves some 37 of the 60
    // steps for the ball to rest and collect stay events.
    Steps(60);
    ASSERT_EQ(hooks.Count("enter"), 1);
    const auto& enter = *hooks.First("enter");
    EXPECT_EQ(enter.other, "Ground");
    EXPECT_FALSE(enter.otherHasBody);
    // Falling 1 m: about 4.4 m/s, seen from the ball the ground comes up at it.
    float speed = enter.relativeVelocity.y;
    // The expected speed is sqrt(19.62), about 4.43 m/s. The tolerance is wide because speed grows
    // by about 0.2 m/s a step, so the step in which the touch is found shifts the value.
    EXPECT_NEAR(speed, std::sqrt(2.0f * 9.81f * 1.0f), 0.5f);
    // Stopping 2 kg at about 4.43 m/s takes an impulse near 8.9. It is compared with the reported
    // speed rather than the ideal one, so the two values must agree with each other, within 30
    // percent.
    EXPECT_NEAR(enter.impulse.y, 2.0f * speed, 0.3f * 2.0f * speed);
    EXPECT_NEAR(enter.impulse.x, 0.0f, 1e-3f);
    EXPECT_GT(enter.firstNormal.y, 0.99f);
    EXPECT_GT(enter.firstImpulse, 0.0f);
    EXPECT_NE(enter.thisColliderId, enter.otherColliderId);
    EXPECT_EQ(enter.thisColliderId, ball.GetComponent<physics::Collider>()->GetInstanceID());
    EXPECT_GT(hooks.Count("stay"), 20);
    EXPECT_EQ(hooks.Count("exit"), 0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);

    // The ground sees the same touch from its side.
    ASSERT_EQ(groundHooks.Count("enter"), 1);
    EXPECT_EQ(groundHooks.First("enter")->other, "Ball");
    EXPECT_TRUE(groundHooks.First("enter")->otherHasBody);
    // Impulse and normal are given from the receiver's side, so the ground must see the ball's
    // values with the sign turned.
    EXPECT_NEAR(groundHooks.First("enter")->impulse.y, -enter.impulse.y, 1e-4f);
    EXPECT_LT(groundHooks.First("enter")->firstNormal.y, -0.99f);

    // Resting: the stay impulse carries the weight, m g dt.
    EXPECT_NEAR(hooks.events.back().impulse.y, 2.0f * 9.81f * 0.02f, 0.05f);

    // This puts the ball's lowest point at 4.5 m, so one step is enough to end the touch and far
    // too short for a second landing.
    ball.GetComponent<physics::Rigidbody>()->SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(hooks.Count("exit"), 1);
    EXPECT_EQ(groundHooks.Count("exit"), 1);
    EXPECT_EQ(hooks.Count("enter"), 1);
}

TEST_F(CollisionTest, BallFallsThroughTriggerReportingEnterAndExitToBothSides) {
    // The volume spans y 1.5 to 2.5, so a ball of radius 0.25 enters when its centre passes 2.75
    // and has left once it is below 1.25.
    auto& volume = StaticBox({0, 2, 0}, {4, 1, 4}, "Volume");
    volume.GetComponent<physics::BoxCollider>()->SetIsTrigger(true);
    auto& volumeHooks = volume.AddComponent<HookRecorder>();
    auto& ball = Ball({0, 4, 0}, 0.25f);
    auto& hooks = ball.AddComponent<HookRecorder>();

    Steps(30);  // 0.6 s: falls 1.8 m, into the volume, not stopped by it
    EXPECT_EQ(hooks.Count("trigger enter"), 1);
    EXPECT_EQ(volumeHooks.Count("trigger enter"), 1);
    EXPECT_EQ(hooks.Count("trigger exit"), 0);
    EXPECT_EQ(hooks.Count("enter"), 0);
    ASSERT_NE(hooks.First("trigger enter"), nullptr);
    EXPECT_EQ(hooks.First("trigger enter")->other, "Volume");
    EXPECT_EQ(volumeHooks.First("trigger enter")->other, "Ball");

    EXPECT_GT(hooks.Count("trigger stay"), 0);
    EXPECT_GT(volumeHooks.Count("trigger stay"), 0);

    // After 50 steps, or 1 s, the ball has fallen about 4.9 m from y 4 and is well below the
    // volume; the scene has no ground to stop it.
    Steps(20);
    EXPECT_LT(ball.transform().position().y, 1.0f);
    // The count is taken after the exit, so any stay during the next five steps would show that
    // the pair had outlived it.
    int stays = hooks.Count("trigger stay");
    Steps(5);
    EXPECT_EQ(hooks.Count("trigger stay"), stays) << "no stay after the exit";
    EXPECT_EQ(hooks.Count("trigger exit"), 1);
    EXPECT_EQ(volumeHooks.Count("trigger exit"), 1);
    EXPECT_EQ(hooks.Count("trigger enter"), 1);
}

// Neither box has a Rigidbody, and the smaller lies wholly inside the trigger, so the overlap is
// certain and still must produce no event.
TEST_F(CollisionTest, StaticTriggerDoesNotReportStaticColliders) {
    auto& volume = StaticBox({0, 0, 0}, {4, 4, 4}, "Volume");
    volume.GetComponent<physics::BoxCollider>()->SetIsTrigger(true);
    auto& hooks = volume.AddComponent<HookRecorder>();
    StaticBox({0, 0, 0}, {1, 1, 1}, "Inside");
    Steps(3);
    EXPECT_TRUE(hooks.events.empty());
}

// `ignored` is the rule set between the two layers, and `fallsThrough` is the outcome expected
// from it.
struct LayerCase {
    bool ignored;
    bool fallsThrough;
};

class IgnoreLayerCollisionTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(IgnoreLayerCollisionTest, IgnoredLayersDoNotCollide) {
    int ballLayer = physics::Layers::AddLayer("Ball");
    int groundLayer = physics::Layers::AddLayer("Floor");
    physics::Layers::IgnoreLayerCollision(ballLayer, groundLayer, GetParam().ignored);
    auto& ground = Ground();
    ground.SetLayer(groundLayer);
    auto& ball = Ball({0, 1, 0});
    ball.SetLayer(ballLayer);
    auto& hooks = ball.AddComponent<HookRecorder>();
    Steps(50);
    // After 1 s a free fall from y 1 ends near -3.9 while a held ball rests at 0.5, so -1
    // separates the two outcomes clearly.
    EXPECT_EQ(ball.transform().position().y < -1.0f, GetParam().fallsThrough);
    EXPECT_EQ(hooks.Count("enter"), GetParam().fallsThrough ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Matrix, IgnoreLayerCollisionTest,
                         ::testing::Values(LayerCase{false, false}, LayerCase{true, true}));

TEST_F(CollisionTest, IgnoringLayersWhileTouchingStopsTheContact) {
    int ballLayer = physics::Layers::AddLayer("Ball");
    auto& ground = Ground();
    // A radius of 0.5 at height 0.5 starts the ball exactly on the ground's top face, so the
    // contact exists before the layers are ignored.
    auto& ball = Ball({0, 0.5f, 0});
    ball.SetLayer(ballLayer);
    auto& hooks = ball.AddComponent<HookRecorder>();
    Steps(10);
    ASSERT_EQ(hooks.Count("enter"), 1);
    physics::Layers::IgnoreLayerCollision(ballLayer, ground.layer());
    // In 0.6 s the released ball drops about 1.8 m, from 0.5 to roughly -1.3.
    Steps(30);
    EXPECT_EQ(hooks.Count("exit"), 1);
    EXPECT_LT(ball.transform().position().y, -0.5f);
}

TEST_F(CollisionTest, ExcludedLayersOfAColliderAreNotTouched) {
    int floorLayer = physics::Layers::AddLayer("Floor");
    Ground().SetLayer(floorLayer);
    auto& ball = Ball({0, 1, 0});
    // The exclusion is set on this collider alone. The layer matrix still lets the two layers
    // meet, so the fall must come from the collider's own mask.
    ball.GetComponent<physics::SphereCollider>()->SetExcludeLayers(physics::LayerMask::Of(floorLayer));
    Steps(50);
    EXPECT_LT(ball.transform().position().y, -1.0f);
}

// Self is the ball and Other the ground, whichever of the two received the hook. The Deferred
// cases use Destroy, the others DestroyImmediate, which acts while the hook is still running.
enum class DestroyWhat { Self, Other, SelfDeferred, OtherDeferred };

class DestroyInHookTest : public PhysicsTest, public ::testing::WithParamInterface<DestroyWhat> {};

TEST_P(DestroyInHookTest, DestroyingInsideTheEnterHookIsSafe) {
    auto& ground = Ground();
    auto& groundHooks = ground.AddComponent<HookRecorder>();
    auto& ball = Ball({0, 1, 0});
    auto& hooks = ball.AddComponent<HookRecorder>();
    // A Ref tests false once its object is destroyed, so the checks after the steps can ask about
    // objects that may no longer exist.
    engine::Ref<GameObject> groundRef(&ground), ballRef(&ball);
    DestroyWhat what = GetParam();
    // Filtering on "enter" keeps later stay and exit events from asking for the destruction again.
    hooks.after = [&, what](const HookRecorder::Event& e) {
        if (e.kind != "enter") return;
        switch (what) {
        case DestroyWhat::Self: engine::Engine::DestroyImmediate(ballRef.Get()); break;
        case DestroyWhat::Other: engine::Engine::DestroyImmediate(groundRef.Get()); break;
        case DestroyWhat::SelfDeferred: engine::Engine::Destroy(ballRef.Get()); break;
        case DestroyWhat::OtherDeferred: engine::Engine::Destroy(groundRef.Get()); break;
        }
    };
    // Both sides run the same handler, so the destruction can start from the hook of either object
    // in the pair.
    groundHooks.after = hooks.after;
    Steps(60);
    bool selfGone = what == DestroyWhat::Self || what == DestroyWhat::SelfDeferred;
    EXPECT_EQ(static_cast<bool>(ballRef), !selfGone);
    EXPECT_EQ(static_cast<bool>(groundRef), selfGone);
    // Exactly one of the two objects survives each case, so one collider must remain and no pair
    // may still refer to the destroyed one.
    EXPECT_EQ(world.colliderCount(), 1u);
    EXPECT_EQ(world.touchingPairCount(), 0u);
    if (!selfGone) {
        EXPECT_LT(ballRef->transform().position().y, -1.0f);  // the ground went away under it
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyInHookTest,
                         ::testing::Values(DestroyWhat::Self, DestroyWhat::Other, DestroyWhat::SelfDeferred,
                                           DestroyWhat::OtherDeferred));

// The collider sits on the child and the Rigidbody on the parent. One touch must reach the hooks
// of both objects, once each.
TEST_F(CollisionTest, CompoundChildReportsToItsObjectAndTheBodyObject) {
    Ground();
    auto& car = engine->CreateObject("Car");
    car.transform().SetPosition({0, 1, 0});
    car.AddComponent<physics::Rigidbody>(1200.0f);
    auto& carHooks = car.AddComponent<HookRecorder>();
    auto& wheel = engine->CreateObject("Bumper", &car.transform());
    wheel.transform().SetLocalPosition({0, -0.5f, 0});
    wheel.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 0.2f, 1});
    auto& wheelHooks = wheel.AddComponent<HookRecorder>();
    Steps(40);
    EXPECT_EQ(carHooks.Count("enter"), 1);
    EXPECT_EQ(wheelHooks.Count("enter"), 1);
    // The bumper's bottom rests on the ground: origin 0.6 m above it.
    EXPECT_NEAR(car.transform().position().y, 0.6f, 0.02f);
}

TEST_F(CollisionTest, TriggerOnAMovingBodyReportsToItsObjectAndTheBodyObject) {
    // The gate spans z 4.5 to 5.5. The car's box reaches z 1 and its sensor 1.25 to 1.75, so the
    // sensor enters after 2.75 m, the box after 3.5 m, and the box's rear is clear after 6.5 m of
    // the 10 m driven.
    auto& gate = StaticBox({0, 0, 5}, {4, 4, 1}, "Gate");
    gate.GetComponent<physics::BoxCollider>()->SetIsTrigger(true);
    auto& gateHooks = gate.AddComponent<HookRecorder>();
    auto& car = engine->CreateObject("Car");
    auto& body = car.AddComponent<physics::Rigidbody>(1000.0f);
    // Nothing supports the car in this scene, so without this it would fall out of line with the
    // gate.
    body.SetUseGravity(false);
    car.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 2});
    auto& carHooks = car.AddComponent<HookRecorder>();
    auto& sensor = engine->CreateObject("Sensor", &car.transform());
    sensor.transform().SetLocalPosition({0, 0, 1.5f});
    sensor.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{0.5f, 0.5f, 0.5f}).SetIsTrigger(true);
    auto& sensorHooks = sensor.AddComponent<HookRecorder>();
    body.SetVelocity({0, 0, 10});
    Steps(50);  // 10 m, through the gate
    // The gate meets the body's box and the sensor: one pair each.
    EXPECT_EQ(gateHooks.Count("trigger enter"), 2);
    EXPECT_EQ(gateHooks.Count("trigger exit"), 2);
    EXPECT_EQ(sensorHooks.Count("trigger enter"), 1);
    EXPECT_EQ(carHooks.Count("trigger enter"), 2);  // its box's pair, and the sensor's
    EXPECT_EQ(carHooks.Count("enter"), 0);
    EXPECT_NEAR(body.velocity().z, 10.0f, 1e-3f);  // triggers do not push
    // The car's own rays do not see its sensor when they skip its body.
    auto hit = world.Raycast({0, 0, 20}, {0, 0, -1}, 100.0f, physics::LayerMask::Everything(),
                             physics::QueryTriggerInteraction::Collide, &body);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Gate");
}

TEST_F(CollisionTest, FastBodyDoesNotPassThroughAThinWall) {
    // The wall fills only z 9.95 to 10.05. At the step ends the ball would span 8.25 to 8.75 and
    // then 10.25 to 10.75, overlapping it at neither, so the hit has to be found along the path
    // between them.
    StaticBox({0, 0, 10}, {4, 4, 0.1f}, "Wall");
    auto& ball = Ball({0, 0, 0.5f}, 0.25f);
    auto& body = *ball.GetComponent<physics::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 100});  // 2 m a step: from 8.5 m it would land at 10.5 m, past the wall
    auto& hooks = ball.AddComponent<HookRecorder>();
    Steps(20);
    EXPECT_LT(ball.transform().position().z, 10.0f);
    EXPECT_EQ(hooks.Count("enter"), 1);
}

TEST_F(CollisionTest, FrictionDecidesHowFarABoxSlides) {
    struct Case {
        float friction;
        bool stops;
    };
    for (Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.friction);
        auto& ground = Ground();
        ground.GetComponent<physics::BoxCollider>()->SetFriction(c.friction);
        auto& box = engine->CreateObject("Box");
        box.transform().SetPosition({0, 0.5f, 0});
        // Both surfaces get the same friction, so the case means none at all or full friction on
        // both sides of the contact.
        box.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1}).SetFriction(c.friction);
        auto& body = box.AddComponent<physics::Rigidbody>(10.0f);
        // A few steps let the box settle into contact before it is pushed.
        Steps(5);
        body.SetVelocity({3, 0, 0});
        // With friction 1 the box slows by about 9.81 m/s each second and stops from 3 m/s after
        // about 0.3 s and 0.5 m. Without friction it slides 3 m in the same second and is still on
        // the 20 m ground.
        Steps(50);
        EXPECT_EQ(body.velocity().magnitude() < 0.05f, c.stops);
        // Both cases build at the same place in one world, so the first pair must be gone at once
        // or the second box would start inside the old one.
        engine::Engine::DestroyImmediate(&ground);
        engine::Engine::DestroyImmediate(&box);
    }
}

TEST_F(CollisionTest, DisablingAColliderDropsItsPairWithoutExit) {
    Ground();
    auto& ball = Ball({0, 0.5f, 0});
    auto& hooks = ball.AddComponent<HookRecorder>();
    Steps(5);
    ASSERT_EQ(hooks.Count("enter"), 1);
    ball.GetComponent<physics::SphereCollider>()->SetEnabled(false);
    // The pair is gone as soon as the collider is disabled, before any step runs, and the steps
    // that follow must not report an exit for it.
    EXPECT_EQ(world.touchingPairCount(), 0u);
    Steps(15);
    EXPECT_EQ(hooks.Count("exit"), 0);
    EXPECT_LT(ball.transform().position().y, 0.2f);  // nothing holds it up any more
}

} // namespace
} // namespace physics_test
