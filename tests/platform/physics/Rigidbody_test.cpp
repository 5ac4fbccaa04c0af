/*
 * Drives bodies through fixed steps of 0.02 s and compares velocity, pose and inertia with values
 * worked out by hand. The usual path is to build an object from colliders and a body, queue forces
 * or set a pose, call Steps, then read the body or its transform, because queued forces and moves
 * take effect only in a step. The free-body tests switch gravity and angular drag off so that
 * nothing else adds to the result. The later ones keep gravity unless they turn it off themselves,
 * and several add a ground or a second body to touch.
 */
#include "tests/platform/physics/PhysicsFixture.h"

#include "platform/engine/Engine.h"
#include "platform/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

#include <functional>

namespace physics_test {
namespace {

using physics::ForceMode;
using physics::Rigidbody;

// Bodies far from anything, without gravity, so one step shows only what was applied.
class FreeBodyTest : public PhysicsTest {
protected:
    // The start point is the same whatever the name, so a test that holds two bodies at once must
    // move one away before stepping, or their spheres overlap. Angular drag is zeroed so that spin
    // stays as applied.
    Rigidbody& Free(float massKg, const std::string& name = "Body") {
        auto& o = engine->CreateObject(name);
        o.transform().SetPosition({0, 100, 0});
        o.AddComponent<physics::SphereCollider>(0.5f);
        auto& body = o.AddComponent<Rigidbody>(massKg);
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        return body;
    }
};

TEST_F(FreeBodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        const char* what;
        ForceMode mode;
        float mass;
        float value;
        float deltaV;  // m/s after one 0.02 s step
    };
    const Case cases[] = {
        {"impulse on 1 kg", ForceMode::Impulse, 1.0f, 3.0f, 3.0f},
        {"impulse on 2 kg", ForceMode::Impulse, 2.0f, 3.0f, 1.5f},
        {"velocity change ignores mass", ForceMode::VelocityChange, 5.0f, 3.0f, 3.0f},
        {"force over the step", ForceMode::Force, 2.0f, 100.0f, 1.0f},
        {"acceleration ignores mass", ForceMode::Acceleration, 5.0f, 100.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody& body = Free(c.mass);
        body.AddForce({c.value, 0, 0}, c.mode);
        EXPECT_EQ(body.velocity().x, 0.0f);  // gathered until the step
        Steps(1);
        EXPECT_NEAR(body.velocity().x, c.deltaV, 1e-4f);
        Steps(1);
        EXPECT_NEAR(body.velocity().x, c.deltaV, 1e-4f);  // applied once
        // The next case spawns at the same point, so this sphere has to be gone before then.
        engine::Engine::DestroyImmediate(&body.gameObject());
    }
}

TEST_F(FreeBodyTest, TorqueAccelerationIgnoresInertiaAndForceDoesNot) {
    Rigidbody& light = Free(1.0f, "Light");
    Rigidbody& heavy = Free(10.0f, "Heavy");
    heavy.transform().SetPosition({10, 100, 0});
    // Used as an acceleration, the value gives 50 * 0.02 = 1 rad/s for both masses.
    light.AddTorque({0, 50, 0}, ForceMode::Acceleration);
    heavy.AddTorque({0, 50, 0}, ForceMode::Acceleration);
    Steps(1);
    EXPECT_NEAR(light.angularVelocity().y, 1.0f, 1e-4f);
    EXPECT_NEAR(heavy.angularVelocity().y, 1.0f, 1e-4f);

    // A solid sphere of 1 kg and 0.5 m: I = 0.4 m r^2 = 0.1 kg m^2.
    EXPECT_NEAR(light.inertiaTensor().y, 0.1f, 1e-4f);
    // Clears the 1 rad/s left from the first part. Without a mode the torque acts over the step
    // and is divided by the inertia: 1 / 0.1 * 0.02 = 0.2 rad/s.
    light.SetAngularVelocity({});
    light.AddTorque({0, 1, 0});
    Steps(1);
    EXPECT_NEAR(light.angularVelocity().y, 1.0f / 0.1f * 0.02f, 1e-3f);
}

// The prediction is v + w x r. With r about (1, 0, 0) the spin adds about (0, 0.5, -1.5) to (0, 0,
// 2), so the marker should move at about (0, 0.5, 0.5) m/s.
TEST_F(FreeBodyTest, PointVelocityMatchesHowThePointMoves) {
    Rigidbody& body = Free(3.0f);
    auto& marker = engine->CreateObject("Marker", &body.transform());
    marker.transform().SetLocalPosition({1, 0, 0});
    body.SetVelocity({0, 0, 2});
    body.SetAngularVelocity({0, 1.5f, 0.5f});
    Steps(1);
    Vector3 before = marker.transform().position();
    Vector3 predicted = body.GetPointVelocity(before);
    Steps(1);
    // This is the mean velocity along a short arc, while the prediction is the tangent at its
    // start. At 1.58 rad/s and 1 m they differ by about 0.025 m/s, which the 0.05 tolerance
    // covers.
    Vector3 moved = (marker.transform().position() - before) / 0.02f;
    EXPECT_NEAR(moved.x, predicted.x, 0.05f);
    EXPECT_NEAR(moved.y, predicted.y, 0.05f);
    EXPECT_NEAR(moved.z, predicted.z, 0.05f);
    EXPECT_GT((predicted - body.velocity()).magnitude(), 1.0f);  // the spin shows
}

TEST_F(FreeBodyTest, ForceAtAPositionPushesAndTurns) {
    Rigidbody& body = Free(1.0f);
    body.AddForceAtPosition({0, 0, 10}, body.worldCenterOfMass() + Vector3{1, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(body.velocity().z, 10.0f, 1e-3f);
    // The turning axis is r x F = (0, -10, 0), so the body spins about -y. Against an inertia of
    // 0.1 this impulse would give 100 rad/s, which the body's limit may cut, so only the direction
    // and the upper bound are checked.
    Vector3 expectedAxis = Vector3::Cross({1, 0, 0}, {0, 0, 10}).normalized();
    EXPECT_GT(Vector3::Dot(body.angularVelocity().normalized(), expectedAxis), 0.999f);
    EXPECT_LE(body.angularVelocity().magnitude(), body.maxAngularVelocity() + 1e-3f);
}

TEST_F(FreeBodyTest, RotationReadsThePoseAfterEveryWayOfTurningTheBody) {
    using engine::Quaternion;
    const Quaternion turned = Quaternion::Euler(10, 40, 0);
    struct Case {
        const char* what;
        std::function<void(Rigidbody&)> turn;
        // Spinning ends at an angle that depends on how the steps integrate it, so those cases
        // take the transform as the reference instead of a fixed rotation.
        bool followsTransform;  // expected: the transform's rotation, else `turned`
    };
    const Case cases[] = {
        {"set on the body", [&](Rigidbody& b) { b.SetRotation(turned); }, false},
        {"set on the body, then a step", [&](Rigidbody& b) { b.SetRotation(turned), Steps(1); }, false},
        {"set on the transform, then synced",
         [&](Rigidbody& b) { b.transform().SetRotation(turned), world.SyncTransforms(); }, false},
        {"moved to in a step", [&](Rigidbody& b) { b.MoveRotation(turned), Steps(1); }, false},
        {"spun for some steps",
         [&](Rigidbody& b) { b.SetAngularVelocity({0, 2, 1}), Steps(10); }, true},
        {"spun, then its centre of mass moved",
         [&](Rigidbody& b) {
             b.SetAngularVelocity({1, 2, 0}), Steps(10);
             // Only a sync follows, not a step, so the rotation must read correctly straight after
             // the centre of mass has shifted.
             b.SetCenterOfMass({0.2f, 0, 0.1f}), world.SyncTransforms();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody& body = Free(1.0f, c.what);
        Steps(1);
        // A value kept from this reading would still be the identity after the turn and would fail
        // the last comparison.
        ASSERT_LT(Quaternion::Angle(body.rotation(), Quaternion::identity()), 0.01f);  // read before the turn
        c.turn(body);
        const Quaternion expected = c.followsTransform ? body.transform().rotation() : turned;
        // Proves that the case turned the body at all; otherwise a body that never moved would
        // agree with its transform and pass. Ten steps at 2.24 rad/s give about 26 degrees.
        EXPECT_GT(Quaternion::Angle(expected, Quaternion::identity()), 5.0f);
        EXPECT_LT(Quaternion::Angle(body.rotation(), expected), 0.01f);
        engine::Engine::DestroyImmediate(&body.gameObject());
    }
}

TEST_F(FreeBodyTest, DragSlowsTheBody) {
    Rigidbody& body = Free(1.0f);
    body.SetDrag(1.0f);
    body.SetVelocity({10, 0, 0});
    Steps(50);  // 1 s
    // Each step divides the velocity by 1 + drag * 0.02, which leaves 3.715 m/s after 50 steps.
    // Multiplying by 1 - 0.02 instead would leave 3.642, outside the tolerance, so this pins the
    // formula down.
    EXPECT_NEAR(body.velocity().x, 10.0f / std::pow(1.02f, 50.0f), 0.01f);
}

TEST_F(FreeBodyTest, ConstraintsFreezeAxes) {
    Rigidbody& body = Free(1.0f);
    body.SetConstraints(physics::FreezePositionY | physics::FreezeRotation);
    body.AddForce({1, 1, 0}, ForceMode::VelocityChange);
    body.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    Steps(5);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
    // Compared exactly: a frozen axis must hold no velocity at all, not merely a small one, while
    // x above keeps its full 1 m/s.
    EXPECT_EQ(body.velocity().y, 0.0f);
    EXPECT_EQ(body.angularVelocity().magnitude(), 0.0f);
}

TEST_F(FreeBodyTest, OverflowingForcesAreIgnoredAndTheBodyGoesOn) {
    Rigidbody& body = Free(1.0f);
    Steps(1);
    Vector3 before = body.transform().position();
    // Each value is finite and passes alone, but 6e38 is beyond the float range of about 3.4e38,
    // so only a check on the gathered sum can catch it.
    body.AddForce({3e38f, 0, 0}, ForceMode::VelocityChange);
    body.AddForce({3e38f, 0, 0}, ForceMode::VelocityChange);  // the sum overflows
    body.AddForce({NAN, 0, 0});                                  // refused outright
    Steps(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "overflow"));
    EXPECT_EQ(body.transform().position(), before);
    EXPECT_EQ(body.velocity(), Vector3{});
    // Shows that the bad sum was dropped and not carried over: had it stayed, this push would be
    // lost in it.
    body.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-5f);
    EXPECT_GT(body.transform().position().x, before.x);
}

TEST_F(PhysicsTest, GravityPullsAtNineEightyOne) {
    auto& ball = Ball({0, 100, 0});
    Steps(50);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.01f);
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(5);
    // Velocity stays as it was once gravity is off; five more steps of gravity would have brought
    // it to about -10.79.
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.01f);
}

TEST_F(PhysicsTest, CompoundFromChildCollidersSharesMassByVolume) {
    auto& root = engine->CreateObject("Body");
    root.transform().SetPosition({0, 50, 0});
    root.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1});
    auto& child = engine->CreateObject("Side", &root.transform());
    child.transform().SetLocalPosition({2, 0, 0});
    child.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1});
    // The body is added last and has to pick up the colliders already on its object and on the
    // child. Equal cubes at x 0 and 2 put the centre at x 1.
    auto& body = root.AddComponent<Rigidbody>(2.0f);
    Steps(1);
    EXPECT_NEAR(body.centerOfMass().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body.worldCenterOfMass().x, 1.0f, 1e-4f);
    // Two 1 kg unit cubes 1 m either side of the centre: about y, 2 (1/6 + 1) = 2.333 kg m^2.
    Vector3 inertia = body.inertiaTensor();
    std::vector<float> moments{inertia.x, inertia.y, inertia.z};
    // Sorted so that the check doesn't depend on which axis carries which moment. The smallest is
    // about the line through both cubes, where their offset adds nothing.
    std::sort(moments.begin(), moments.end());
    EXPECT_NEAR(moments[0], 2.0f / 6.0f, 1e-3f);
    EXPECT_NEAR(moments[1], 2.0f / 6.0f + 2.0f, 1e-3f);
    EXPECT_NEAR(moments[2], 2.0f / 6.0f + 2.0f, 1e-3f);

    // A centre set by hand replaces the one computed from the colliders. Height is compared
    // relative to the root because the body is falling meanwhile.
    body.SetCenterOfMass({0, -0.5f, 0});
    Steps(1);
    EXPECT_NEAR(body.worldCenterOfMass().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body.worldCenterOfMass().y - root.transform().position().y, -0.5f, 1e-4f);
    // A child added later joins the same body.
    auto& late = engine->CreateObject("Late", &root.transform());
    late.transform().SetLocalPosition({0, 0, 3});
    late.AddComponent<physics::SphereCollider>(0.5f);
    // No step runs after the sphere is added, so the query itself must see it. The ray comes from
    // z 10 and meets the sphere at z 3.5, before the root's cube at z 0.5.
    auto hit = world.Raycast({0, 50, 10}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Late");
    EXPECT_EQ(hit->rigidbody.Get(), &body);
}

TEST_F(PhysicsTest, CompoundFallsAsOneAndRestsLevel) {
    Ground();
    auto& car = engine->CreateObject("Car");
    car.transform().SetPosition({0, 1, 0});
    // Here the body exists before its colliders, so each one added later must join it.
    auto& body = car.AddComponent<Rigidbody>(1200.0f);
    car.AddComponent<physics::BoxCollider>(Vector3{0, 0.2f, 0}, Vector3{1.8f, 0.6f, 4});
    for (float z : {-1.5f, 1.5f}) {
        auto& axle = engine->CreateObject("Axle", &car.transform());
        axle.transform().SetLocalPosition({0, -0.3f, z});
        axle.AddComponent<physics::CapsuleCollider>(0.2f, 1.8f, physics::CapsuleCollider::Axis::X);
    }
    Steps(100);
    // The box reaches only 0.1 m below the origin, so the axles carry the car.
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.03f);  // axles' bottoms (0.5 m below) on the ground
    EXPECT_LT(Vector3::Angle(car.transform().up(), Vector3::up()), 1.0f);
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBody) {
    auto& ball = Ball({0, 10, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    Steps(5);
    Vector3 v = body.velocity();
    ball.transform().SetPosition({5, 20, 0});
    Steps(1);
    EXPECT_NEAR(ball.transform().position().x, 5.0f, 1e-4f);
    // The move takes effect first and the step then integrates from the new place with the old
    // velocity plus one step of gravity. From v.y = -0.981 the ball ends near 19.976.
    EXPECT_NEAR(ball.transform().position().y, 20.0f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-3f);
    EXPECT_NEAR(body.position().x, 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovePositionAndPushesOthers) {
    Ground();
    auto& pusher = engine->CreateObject("Pusher");
    pusher.transform().SetPosition({-3, 0.5f, 0});
    auto& kinematic = pusher.AddComponent<Rigidbody>(100.0f);
    kinematic.SetIsKinematic(true);
    pusher.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1});
    auto& crate = engine->CreateObject("Crate");
    crate.transform().SetPosition({0, 0.5f, 0});
    crate.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1, 1, 1});
    crate.AddComponent<Rigidbody>(10.0f);
    for (int i = 0; i < 100; ++i) {
        // The target is taken from the current position, so it must be renewed before each step. A
        // hundred moves of 0.04 m carry the pusher from x -3 to 1.
        kinematic.MovePosition(pusher.transform().position() + Vector3{0.04f, 0, 0});  // 2 m/s
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f);
    // The pusher's front face ends at x 1.5, and half a crate further is 2.0; the bound leaves a
    // little room for contact overlap.
    EXPECT_GT(crate.transform().position().x, 1.9f);
}

TEST_F(PhysicsTest, SleepingBodyRestsUntilWoken) {
    auto& ball = Ball({0, 10, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.Sleep();
    Steps(20);
    EXPECT_TRUE(body.IsSleeping());
    // Gravity is still on, so an awake ball would have dropped visibly in 20 steps.
    EXPECT_NEAR(ball.transform().position().y, 10.0f, 1e-5f);
    body.AddForce({0, 1, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_NE(ball.transform().position().y, 10.0f);
}

TEST_F(PhysicsTest, SleepingBodyWakesWhenHit) {
    auto& target = Ball({0, 10, 0}, 0.5f, 1.0f, "Target");
    auto& targetBody = *target.GetComponent<Rigidbody>();
    targetBody.Sleep();
    auto& bullet = Ball({-3, 10, 0}, 0.5f, 1.0f, "Bullet");
    bullet.GetComponent<Rigidbody>()->SetUseGravity(false);
    bullet.GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    // The surfaces are 2 m apart, which takes 10 steps at 10 m/s and leaves about 20 for the
    // target to move.
    Steps(30);
    EXPECT_FALSE(targetBody.IsSleeping());
    EXPECT_GT(target.transform().position().x, 0.5f);
}

TEST_F(PhysicsTest, SettingsKeptWhileOutOfTheWorldApplyOnEntry) {
    auto& o = engine->CreateObject("Late");
    o.SetActive(false);
    o.transform().SetPosition({0, 100, 0});
    o.AddComponent<physics::SphereCollider>(0.5f);
    auto& body = o.AddComponent<Rigidbody>(1.0f);
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    // While the object is inactive the setting must already read back, and it must then reach the
    // simulation on activation: 1 m/s for 1 s gives x = 1.
    EXPECT_EQ(body.velocity().x, 1.0f);
    o.SetActive(true);
    Steps(50);
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-3f);
    o.SetActive(false);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);  // kept across deactivation
}

} // namespace
} // namespace physics_test
