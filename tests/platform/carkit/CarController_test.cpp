/*
 * Drives complete cars through simulated physics with scripted inputs and checks speed, gears,
 * braking, grip and wheel contact. MakeCar() connects a car to the fixture's shared driver, so
 * writing to driver->inputs steers every car that was not given a provider of its own. A test then
 * lets time pass and compares the car's state with wide bounds, since the values come from a
 * simulation and not from a formula. Other tests feed in broken wheels, odd hierarchies or wheels
 * without a car.
 */
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/SurfaceTable.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace carkit_test {
namespace {

using carkit::CarController;
using carkit::CarTuning;
using carkit::GearState;
using carkit::WheelCollider;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

using CarControllerTest = CarTest;

TEST_F(CarControllerTest, AtRestTheWheelsDoNotSlipAndTheCarDoesNotCreep) {
    CarController& car = MakeCar();
    Seconds(2.0f);
    // The start point is taken after two seconds, so that settling on the suspension does not
    // count as creeping.
    const Vector3 settled = car.transform().position();
    float worstSlip = 0.0f;
    // The condition never holds, so this runs the full five seconds just to repeat the check along
    // the way. The worst slip is kept, because a short spike would be lost in a reading at the
    // end.
    RunUntil([] { return false; }, 5.0f, [&] {
        for (WheelCollider* wheel : car.AllWheels()) {
            ASSERT_TRUE(wheel->isGrounded()) << wheel->gameObject().name();
            worstSlip = std::max({worstSlip, std::fabs(wheel->forwardSlip()), std::fabs(wheel->sidewaysSlip())});
        }
    });
    EXPECT_LT(worstSlip, 0.05f);
    const Vector3 moved = car.transform().position() - settled;
    // Height is left out; only sliding over the ground matters here.
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.02f);
    EXPECT_NEAR(car.speed(), 0.0f, 0.1f);
    // The suspension carries the car at its rest point.
    for (WheelCollider* wheel : car.AllWheels())
        EXPECT_NEAR(wheel->compression(), wheel->suspensionDistance * wheel->targetPosition, 0.01f);
    // A car left standing still answers the throttle.
    driver->inputs.throttleInput = 1.0f;
    Seconds(1.0f);
    EXPECT_GT(car.speed(), 5.0f);
}

TEST_F(CarControllerTest, FullThrottleFromRestReachesSixtyKmhAndShiftsUpWithRpm) {
    CarController& car = MakeCar();
    Seconds(0.5f);
    const float seconds = AccelerateTo(car, 60.0f, 15.0f);
    EXPECT_LT(seconds, 15.0f);
    EXPECT_GT(seconds, 2.0f); // a road car, not a rocket
    EXPECT_EQ(car.direction(), 1);

    // Keep going until the first change of gear: it comes above the shift point, and the engine
    // turns slower in the next gear.
    float rpmBefore = 0.0f;
    // The rpm is stored only while the first gear, index 0, is in, so what remains is the last
    // reading before the change.
    RunUntil([&] { return car.currentGear() > 0; }, 10.0f, [&] {
        if (car.currentGear() == 0) rpmBefore = car.engineRPM();
    });
    ASSERT_EQ(car.currentGear(), 1);
    EXPECT_GT(rpmBefore, car.gearbox.shiftUpFraction * car.carEngine.maxRPM * 0.95f);
    // The change takes time. The rpm is compared only once it is over and two more frames have
    // passed, so that it belongs to the second gear.
    RunUntil([&] { return !car.shiftingNow(); }, 1.0f);
    Frames(2);
    EXPECT_LT(car.engineRPM(), rpmBefore * 0.85f);
}

TEST_F(CarControllerTest, BrakingFromSixtyStopsTheCar) {
    CarController& car = MakeCar();
    ASSERT_LT(AccelerateTo(car, 60.0f), 20.0f);
    const Vector3 start = car.transform().position();
    // Clearing all inputs first releases the throttle, so the brake works alone.
    driver->inputs = {};
    driver->inputs.brakeInput = 1.0f;
    // The run ends as soon as the speed is under 1, because a brake held on at a standstill would
    // put this automatic into reverse.
    const float seconds = RunUntil([&] { return std::fabs(car.speed()) < 1.0f; }, 6.0f);
    EXPECT_LT(seconds, 4.0f);
    // 60 km/h is about 16.7 m/s, so stopping within 35 m takes a mean deceleration of about 4
    // m/s².
    EXPECT_LT(Vector3::Distance(start, car.transform().position()), 35.0f);
}

TEST_F(CarControllerTest, ReverseGearDrivesBackward) {
    CarTuning tuning;
    tuning.transmissionType = carkit::TransmissionType::AutomaticDNRP;
    CarController& car = MakeCar(tuning);
    Seconds(0.5f);
    // With this transmission the test picks reverse itself, and the throttle then drives the car
    // backward. Both the signed speed and the position must show it.
    car.gearbox.SetGearState(GearState::Reverse);
    driver->inputs.throttleInput = 0.6f;
    Seconds(3.0f);
    EXPECT_EQ(car.direction(), -1);
    EXPECT_LT(car.speed(), -5.0f);
    EXPECT_LT(car.transform().position().z, -1.0f);
}

TEST_F(CarControllerTest, HoldingTheBrakeAtAStandstillTakesReverseInTheAutomatic) {
    CarController& car = MakeCar();
    Seconds(0.5f);
    // No throttle is given at all: the held brake alone must select reverse and then push the car
    // backward.
    driver->inputs.brakeInput = 1.0f;
    Seconds(3.0f);
    EXPECT_EQ(car.gearbox.gearState, GearState::Reverse);
    EXPECT_EQ(car.direction(), -1);
    EXPECT_LT(car.speed(), -3.0f);
}

TEST_F(CarControllerTest, WithoutControlTheThrottleIsIgnoredAndTheBrakesHeld) {
    CarController& car = MakeCar();
    car.canControl = false;
    driver->inputs.throttleInput = 1.0f;
    driver->inputs.steerInput = 1.0f;
    Seconds(3.0f);
    EXPECT_NEAR(car.speed(), 0.0f, 0.5f);
    // The driver still asks for full throttle and steering, but the car must report empty inputs,
    // hold its brakes at half torque or more and keep its wheels straight.
    EXPECT_EQ(car.inputs(), carkit::VehicleInputs{});
    for (WheelCollider* wheel : car.AllWheels()) {
        EXPECT_GE(wheel->brakeTorque, car.maxBrakeTorque * 0.5f);
        EXPECT_EQ(wheel->steerAngle, 0.0f);
    }
}

TEST_F(CarControllerTest, OverrideInputsTakePrecedenceUntilDisabled) {
    CarController& car = MakeCar();
    car.canControl = false; // a network copy or a replay is driven without player control
    // The driver brakes while the record gives full throttle and some steering. Reaching speed
    // therefore shows that the record wins over both the driver and the missing control.
    driver->inputs.brakeInput = 1.0f;
    const carkit::VehicleInputs record{1.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, {3.0f, 4.0f}};
    car.OverrideInputs(record);
    Seconds(2.0f);
    EXPECT_TRUE(car.overrideInputs());
    EXPECT_EQ(car.inputs(), record);
    EXPECT_GT(car.speed(), 10.0f);
    EXPECT_GT(car.processedSteerInput(), 0.0f);

    car.DisableOverrideInputs();
    car.canControl = true;
    // The provider's inputs have to be read again before they replace the record.
    Frames(2);
    EXPECT_EQ(car.inputs(), driver->inputs);
}

TEST_F(CarControllerTest, BoostAddsTorqueWhileNitroLasts) {
    CarController& plain = MakeCar({}, Vector3{-10.0f, 0.0f, 0.0f}, "Plain");
    CarController& boosted = MakeCar({}, Vector3{10.0f, 0.0f, 0.0f}, "Boosted");
    auto nitro = std::make_shared<ScriptedDriver>();
    // The first value is full throttle and the last is the boost. The other car gets the same
    // throttle from the shared driver, so the boost is the only difference between them.
    nitro->inputs = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    boosted.inputProvider = nitro;
    driver->inputs.throttleInput = 1.0f;
    Seconds(1.0f);
    EXPECT_TRUE(boosted.boosting());
    EXPECT_FALSE(plain.boosting());
    // One second has already gone, so after this the boost has been held for longer than the
    // capacity in seconds.
    Seconds(boosted.nitroCapacity);
    EXPECT_FALSE(boosted.boosting()); // the bottle is empty
    // The amount must stop at exactly 0 and not run below it.
    EXPECT_EQ(boosted.nitroAmount, 0.0f);
    EXPECT_GT(boosted.speed(), plain.speed() + 3.0f);
}

TEST_F(CarControllerTest, SlipperyGroundFromTheSurfaceTableCostsGrip) {
    auto ice = std::make_shared<carkit::SurfaceTable>();
    // The ground is the same for both cars. This table gives "asphalt" a quarter of the grip, and
    // only the car holding it is affected.
    ice->Set("asphalt", carkit::SurfaceFriction{0.25f, 0.25f, 1.0f});
    CarController& onIce = MakeCar({}, Vector3{-10.0f, 0.0f, 0.0f}, "Ice car");
    onIce.surfaceTable = ice;
    CarController& onAsphalt = MakeCar({}, Vector3{10.0f, 0.0f, 0.0f}, "Asphalt car");
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    Seconds(2.0f);
    EXPECT_GT(onAsphalt.speed(), 20.0f);
    EXPECT_LT(onIce.speed(), onAsphalt.speed() * 0.6f);
}

// Looks at every place where a NaN or an infinity would show: the pose, speed, engine rpm,
// steering and the state of each wheel. One bad value is enough to fail.
bool Finite(const CarController& car) {
    const Vector3 p = car.transform().position();
    if (!p.IsFinite() || !car.transform().rotation().IsFinite()) return false;
    if (!std::isfinite(car.speed()) || !std::isfinite(car.engineRPM()) || !std::isfinite(car.processedSteerInput()))
        return false;
    for (WheelCollider* w : car.AllWheels()) {
        if (!std::isfinite(w->rpm()) || !std::isfinite(w->forwardSlip()) || !std::isfinite(w->sidewaysSlip()) ||
            !std::isfinite(w->compression()))
            return false;
    }
    return true;
}

TEST_F(CarControllerTest, AnUpsideDownCarStaysFinite) {
    CarController& car = MakeCar({}, Vector3{0.0f, 3.0f, 0.0f});
    // Turned half round about its long axis and dropped from 3 m, the car lands on its roof with
    // all wheels in the air, under full throttle, steering and boost.
    car.transform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, 180.0f));
    driver->inputs = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    RunUntil([] { return false; }, 4.0f, [&] { ASSERT_TRUE(Finite(car)); });
    EXPECT_LT(car.transform().up().y, 0.0f); // still on its roof
    for (WheelCollider* wheel : car.AllWheels()) EXPECT_FALSE(wheel->isGrounded());
}

TEST_F(CarControllerTest, AZeroRadiusWheelIsGuarded) {
    CarController& car = MakeCar();
    car.frontAxle.left->radius = 0.0f;
    // NaN needs its own care, as any ordering comparison with it is false: a plain "radius <
    // minimum" would let it pass. Dividing by either radius would spread infinities or NaN through
    // the car.
    car.rearAxle.right->radius = NAN;
    driver->inputs = {1.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f};
    RunUntil([] { return false; }, 3.0f, [&] { ASSERT_TRUE(Finite(car)); });
    // One warning for each bad wheel, not one for each step.
    EXPECT_EQ(log.Count("has a radius below"), 2);
}

TEST_F(CarControllerTest, WheelsWithoutACarStepThemselvesAndShareTheBody) {
    auto& trailer = engine->CreateObject("Trailer");
    trailer.transform().SetPosition({0.0f, 0.0f, 20.0f});
    // There is no car controller here, so nothing else steps these wheels. Four of them share the
    // 400 kg body, which makes 100 kg each.
    trailer.AddComponent<physics::Rigidbody>(400.0f).SetCenterOfMass({0.0f, 0.4f, 0.0f});
    engine::GameObject::Create("Deck", &trailer.transform())
        .AddComponent<physics::BoxCollider>(Vector3{0.0f, 0.6f, 0.0f}, Vector3{1.6f, 0.3f, 2.5f});
    std::vector<WheelCollider*> wheels;
    for (float x : {-0.7f, 0.7f}) {
        for (float z : {-0.9f, 0.9f}) {
            auto& w = engine::GameObject::Create("Wheel", &trailer.transform());
            w.transform().SetLocalPosition({x, 0.44f, z});
            wheels.push_back(&w.AddComponent<WheelCollider>());
        }
    }
    Seconds(3.0f);
    for (WheelCollider* wheel : wheels) {
        EXPECT_TRUE(wheel->isGrounded());
        EXPECT_FLOAT_EQ(wheel->massShare(), 100.0f);
        EXPECT_NEAR(wheel->compression(), 0.1f, 0.01f);
    }
}

// An empty script that gives FindPart() a type to look for.
struct Part : engine::Script {};

// A car's wheels take their mounts from the body's pose when they hang right under its object;
// a wheel further down, one with a turn of its own, or a car under a parent object takes the
// transforms' way instead, and every one of them must rest and drive as the plain car does.
TEST_F(CarControllerTest, WheelsDeeperDownTurnedOrUnderAParentedCarDriveAsThePlainCar) {
    struct Case {
        const char* name;
        void (*arrange)(CarController& car);
    };
    const Case cases[] = {
        {"plain", [](CarController&) {}},
        {"wheels under a child",
         [](CarController& car) {
             auto& axles = engine::GameObject::Create("Axles", &car.transform());
             // The extra level is moved off the car's origin, so a mount worked out as if the
             // wheel hung directly under the car would be 0.1 m too low.
             axles.transform().SetLocalPosition({0.0f, 0.1f, 0.05f});
             for (WheelCollider* wheel : car.AllWheels()) wheel->transform().SetParent(&axles.transform());
         }},
        {"wheels turned a full turn",
         [](CarController& car) {
             // The same rotation, but not the identity.
             for (WheelCollider* wheel : car.AllWheels()) wheel->transform().SetLocalRotation({0.0f, 0.0f, 0.0f, -1.0f});
         }},
        {"car under a turned parent",
         [](CarController& car) {
             auto& holder = engine::GameObject::Create("Holder");
             holder.transform().SetPosition(car.transform().position() + Vector3{0.0f, 0.0f, 1.0f});
             // With the parent moved and turned, the car's local pose no longer equals its world
             // pose, and mixing up the two would show in the checks below.
             holder.transform().SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
             car.transform().SetParent(&holder.transform());
         }},
    };
    std::vector<CarController*> cars;
    float z = -150.0f;
    for (const Case& c : cases) {
        // The cars stand 40 m apart on one line, at -150, -110, -70 and -30, and all answer to the
        // same driver.
        CarController& car = MakeCar({}, {0.0f, 0.0f, z});
        c.arrange(car);
        cars.push_back(&car);
        z += 40.0f;
    }
    Seconds(2.0f);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (WheelCollider* wheel : cars[i]->AllWheels()) {
            EXPECT_TRUE(wheel->isGrounded()) << wheel->gameObject().name();
            EXPECT_NEAR(wheel->compression(), wheel->suspensionDistance * wheel->targetPosition, 0.01f);
        }
    }
    driver->inputs.throttleInput = 1.0f;
    Seconds(3.0f);
    // The plain car is the yardstick: the others must come within 2 % of it, which is 0.6 at a
    // speed of 30.
    const float plain = cars[0]->speed();
    EXPECT_GT(plain, 30.0f);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(cars[i]->speed(), plain, 0.02f * plain);
        EXPECT_LT(std::fabs(cars[i]->slipAngle()), 1.0f); // straight along its own heading
    }
}

TEST_F(CarControllerTest, FindPartLooksOnlyAtDirectChildrenInChildOrder) {
    CarController& car = MakeCar();
    auto& holder = engine::GameObject::Create("Holder", &car.transform());
    engine::GameObject::Create("Deep", &holder.transform()).AddComponent<Part>();
    EXPECT_EQ(car.FindPart<Part>(), nullptr); // two levels down
    // Both parts are direct children and would match, so only the child order decides between
    // them.
    auto& first = engine::GameObject::Create("First", &car.transform()).AddComponent<Part>();
    engine::GameObject::Create("Second", &car.transform()).AddComponent<Part>();
    EXPECT_EQ(car.FindPart<Part>(), &first);
}

} // namespace
} // namespace carkit_test
