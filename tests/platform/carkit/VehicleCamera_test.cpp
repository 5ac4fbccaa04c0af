/*
 * Places a chase camera in a scene and measures where it ends up relative to the player's car. The
 * camera takes its car from VehicleSceneManager, so a test has to register one before the camera
 * moves, and positions are read only after Frames has run an update. Offsets are projected onto
 * the car's forward and right directions, which keeps the expected numbers independent of where
 * the car stands.
 */
#include "platform/carkit/VehicleCamera.h"

#include "platform/carkit/VehicleSceneManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class VehicleCameraTest : public carkit_test::CarTest {};

TEST_F(VehicleCameraTest, SitsBehindThePlayersCarAndStaysWithoutOne) {
    auto& camera = engine->CreateObject("Camera");
    auto& chase = camera.AddComponent<carkit::VehicleCamera>();
    // A position the camera would not reach by following a car, so staying put can be told from
    // moving.
    camera.transform().SetPosition({0, 50, 0});
    Frames(1);
    EXPECT_EQ(camera.transform().position(), (engine::Vector3{0, 50, 0}));  // no manager, no car

    carkit::CarController& car = MakeCar({}, {30, 0, 40});
    carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(car);
    Frames(2);
    const engine::Vector3 offset = camera.transform().position() - car.transform().position();
    EXPECT_NEAR(offset.y, chase.height, 1e-3f);
    // A negative projection on the car's forward direction means behind it.
    EXPECT_NEAR(engine::Vector3::Dot(offset, car.transform().forward()), -chase.distance, 0.05f);
    // It looks at the car.
    const engine::Vector3 toCar = (car.transform().position() - camera.transform().position()).normalized();
    // 0.95 allows about 18 degrees between the view direction and the line to the car's origin.
    EXPECT_GT(engine::Vector3::Dot(camera.transform().forward(), toCar), 0.95f);
}

TEST_F(VehicleCameraTest, LooksBackWhileReversingAndSwingsOutWithTheSteeringWhenAsked) {
    auto& camera = engine->CreateObject("Camera");
    auto& chase = camera.AddComponent<carkit::VehicleCamera>();
    carkit::CarController& car = MakeCar();
    carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(car);
    Frames(30);
    struct Case {
        const char* name;
        bool autoReverse, dynamic;
        float velocityMs; // along the car's heading
        float steer;
        float ahead;      // of the camera, along the car's heading
        float side;       // along the car's right
    } cases[] = {
        {"forward", true, false, 10.0f, 0.0f, -chase.distance, 0.0f},
        {"reversing looks back", true, false, -5.0f, 0.0f, chase.distance, 0.0f},
        {"reversing without look-back", false, false, -5.0f, 0.0f, -chase.distance, 0.0f},
        {"steering right swings left", true, true, 10.0f, 1.0f, -chase.distance, -chase.swingMetres},
        {"no swing unless asked", true, false, 10.0f, 1.0f, -chase.distance, 0.0f},
    };
    // The cases share one car and one camera, so each round sets both switches, the inputs and the
    // velocity again, and nothing is left over from the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chase.autoReverse = c.autoReverse;
        chase.dynamicThirdPerson = c.dynamic;
        driver->inputs = {};
        driver->inputs.steerInput = c.steer;
        car.GetComponent<physics::Rigidbody>()->SetVelocity(car.transform().forward() * c.velocityMs);
        // A single frame, so the change of side must be complete at once. The car covers only
        // about 0.17 m in that time at 10 m/s and 60 frames a second, which fits within the 0.3 m
        // tolerance.
        Frames(1);
        const engine::Vector3 offset = camera.transform().position() - car.transform().position();
        EXPECT_NEAR(engine::Vector3::Dot(offset, car.transform().forward()), c.ahead, 0.3f);
        EXPECT_NEAR(engine::Vector3::Dot(offset, car.transform().right()), c.side, 0.3f);
    }
}

TEST_F(VehicleCameraTest, RotationDampingKeepsPartOfTheLastHeadingEachFrame) {
    auto& camera = engine->CreateObject("Camera");
    auto& chase = camera.AddComponent<carkit::VehicleCamera>();
    carkit::CarController& car = MakeCar();
    // Keeps the physics from turning or moving the car, so its heading is exactly what the test
    // sets.
    car.GetComponent<physics::Rigidbody>()->SetIsKinematic(true);
    carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(car);
    Frames(1);
    EXPECT_EQ(chase.targetCar(), &car);
    struct Case {
        float damping;
        float headingDegrees;  // of the camera after the car turned 90° right, one frame
    };
    for (const Case& c : {Case{0.0f, 90.0f}, Case{0.5f, 45.0f}}) {
        SCOPED_TRACE(c.damping);
        // With no damping the camera snaps to heading 0, which gives each case the same start. The
        // damping under test is set only afterwards.
        chase.rotationDamping = 0.0f;
        car.transform().SetRotation(engine::Quaternion::identity());
        Frames(1);
        chase.rotationDamping = c.damping;
        // With damping 0.5 half of the old heading stays: 0.5 × 0 + 0.5 × 90 = 45 degrees. With 0
        // the full 90 is reached.
        car.transform().SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
        Frames(1);
        const engine::Vector3 back = car.transform().position() - camera.transform().position();
        // Heading 0 lies along z and 90 along x, hence x before z in atan2. The factor turns
        // radians into degrees.
        EXPECT_NEAR(std::atan2(back.x, back.z) * 57.29578f, c.headingDegrees, 0.5f);
    }
}

} // namespace
