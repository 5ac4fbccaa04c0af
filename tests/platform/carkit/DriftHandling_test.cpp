// How every catalogue car drives: straight and calm under full power, a nudge dies out, a keyboard
// player and a steady hand hold a drift and get out of it, and a handbrake spin ends at rest.
#include "tests/platform/carkit/CarFixture.h"
#include "tests/platform/carkit/DriftDrivers.h"

#include "core/SK_PlayerManager.h"
#include "game/Layers.h"
#include "game/PlayerCars.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace carkit_test {
namespace {

using carkit::CarController;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// One catalogue car on the flat ground, as the game fits it for driving: its tuning, and the drift
// scorer beside it (whose assist forces every car gets).
class CatalogueCarTest : public CarTest, public ::testing::WithParamInterface<std::string> {
protected:
    CatalogueCarTest() {
        // A runway 6 km on from the square, for runs to top speed.
        for (int i = 0; i < 6; ++i) {
            auto& strip = engine->CreateObject("Runway");
            strip.transform().SetPosition({0.0f, -0.5f, 700.0f + 1000.0f * static_cast<float>(i)});
            strip.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{100.0f, 1.0f, 1000.0f}).SetMaterial("asphalt");
        }
    }
    ~CatalogueCarTest() override {
        engine.reset();
        world.reset();
        physics::Layers::Reset();
    }
    CarController& MakeCatalogueCar() {
        const game::PlayerCarModel* model = game::PlayerCars::Find(GetParam());
        EXPECT_NE(model, nullptr);
        game::Layers::SetUp();
        auto& root = engine->CreateObject(GetParam());
        root.transform().SetPosition({0.0f, 0.0f, -150.0f});
        CarController& car = carkit::CarBuilder::Build(root, model ? model->tuning : carkit::CarTuning{});
        root.AddComponent<SK_PlayerManager>().useDriftAssister = true;
        Frames(30);
        return car;
    }
    const carkit::CarTuning& Tuning() const { return game::PlayerCars::Find(GetParam())->tuning; }

    // Frames with `driver` in the seat, logging the motion; stops early when `done` holds.
    template <typename Done>
    float Drive(CarController& car, MotionLog& log, float seconds, Done done) {
        float t = 0.0f;
        while (t < seconds) {
            Frames(1);
            t += kFrame;
            log.Add(t, CarMotion::Of(car));
            if (done()) break;
        }
        return t;
    }
    float Drive(CarController& car, MotionLog& log, float seconds) {
        return Drive(car, log, seconds, [] { return false; });
    }
    // Full throttle, wheel straight, to `kmh`.
    void RunUpTo(CarController& car, float kmh) {
        car.inputProvider = driver;
        driver->inputs = {};
        driver->inputs.throttleInput = 1.0f;
        ASSERT_LT(RunUntil([&] { return CarMotion::Of(car).speedKmh >= kmh; }, 30.0f), 30.0f);
    }
};

std::string CarName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param)
        if (c != ' ') name.push_back(c);
    return name;
}

std::vector<std::string> CatalogueNames() {
    std::vector<std::string> names;
    for (const game::PlayerCarModel& model : game::PlayerCars::Models()) names.push_back(model.name);
    return names;
}

#define CATALOGUE_CARS ::testing::ValuesIn(CatalogueNames()), CarName

using StraightLineTest = CatalogueCarTest;

TEST_P(StraightLineTest, FullThrottleFromRestRunsStraightThroughTheGearsToTopSpeed) {
    CarController& car = MakeCatalogueCar();
    car.inputProvider = driver;
    driver->inputs.throttleInput = 1.0f;
    MotionLog log;
    int gear = car.currentGear(), changes = 0;
    float top = 0.0f, lastRise = 0.0f, t = 0.0f;
    while (t < 120.0f && t - lastRise < 6.0f) {
        Frames(1);
        t += kFrame;
        const CarMotion m = CarMotion::Of(car);
        log.Add(t, m);
        if (m.speedKmh > top + 0.2f) {
            top = m.speedKmh;
            lastRise = t;
        }
        if (car.currentGear() != gear) {
            EXPECT_EQ(car.currentGear(), gear + 1) << "at " << m.speedKmh << " km/h";
            gear = car.currentGear();
            ++changes;
        }
    }
    EXPECT_LT(log.MaxAbsBeta(), 2.0f);
    EXPECT_LT(log.MaxAbsYawRate(), 3.0f);
    EXPECT_GE(changes, 3);
    EXPECT_NEAR(top, Tuning().maxSpeed, 0.05f * Tuning().maxSpeed);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StraightLineTest, CATALOGUE_CARS);

using YawNudgeTest = CatalogueCarTest;

TEST_P(YawNudgeTest, ANudgeAtSpeedDiesOutWithinTwoSeconds) {
    for (float kmh : {40.0f, 80.0f, 120.0f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(kmh)) + " km/h");
        CarController& car = MakeCatalogueCar();
        RunUpTo(car, kmh);
        driver->inputs.throttleInput = 0.6f;
        physics::Rigidbody& body = *car.rigidbody();
        body.SetAngularVelocity(body.angularVelocity() + car.transform().up() * (10.0f * engine::Mathf::Deg2Rad));
        MotionLog log;
        Drive(car, log, 2.0f);
        EXPECT_LT(log.MaxAbsBeta(), 10.0f);
        const CarMotion end = log.samples.back().motion;
        EXPECT_LT(std::fabs(end.yawRateDegrees), 1.0f);
        EXPECT_LT(std::fabs(end.betaDegrees), 1.0f);
        engine::Engine::DestroyImmediate(&car.gameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, YawNudgeTest, CATALOGUE_CARS);

class ButtonDriftTest : public CatalogueCarTest {};

TEST_P(ButtonDriftTest, AKeyboardPlayerHoldsTheDriftEitherWayAndGetsOut) {
    for (int side : {1, -1}) {
        SCOPED_TRACE(side > 0 ? "to the right" : "to the left");
        CarController& car = MakeCatalogueCar();
        RunUpTo(car, 60.0f);
        auto keys = std::make_shared<ButtonDriver>(car);
        car.inputProvider = keys;
        keys->Drift(side);
        MotionLog held;
        Drive(car, held, 8.0f);
        EXPECT_GE(held.LongestWithin(20.0f, 45.0f, side), 5.0f);
        EXPECT_LT(held.MaxAbsBeta(), 90.0f);
        EXPECT_GT(held.samples.back().motion.speedKmh, 25.0f); // still fast enough to score

        keys->Release();
        MotionLog out;
        const float recovered =
            Drive(car, out, 4.0f, [&] { return std::fabs(out.samples.back().motion.betaDegrees) < 5.0f; });
        EXPECT_LE(recovered, 2.0f);
        engine::Engine::DestroyImmediate(&car.gameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ButtonDriftTest, CATALOGUE_CARS);

using SteadyDriftTest = CatalogueCarTest;

TEST_P(SteadyDriftTest, ASteadyHandHoldsThirtyThenFortyFiveDegrees) {
    CarController& car = MakeCatalogueCar();
    RunUpTo(car, 60.0f);
    auto hand = std::make_shared<AngleHolder>(car);
    car.inputProvider = hand;
    for (float degrees : {30.0f, 45.0f}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(degrees)) + " degrees");
        hand->Drift(1, degrees);
        MotionLog settle, held;
        Drive(car, settle, 2.5f);
        Drive(car, held, 5.0f);
        EXPECT_GE(held.LongestWithin(degrees - 5.0f, degrees + 5.0f, 1), 5.0f - 2.0f * kFrame)
            << "from " << held.samples.front().motion.betaDegrees << " to " << held.samples.back().motion.betaDegrees;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SteadyDriftTest, CATALOGUE_CARS);

using BreakAwayTest = CatalogueCarTest;

// Without the handbrake: full power with the wheel turned swings the rear out in second gear; and a
// clutch kick (pedal down with the throttle open, then let in) sends the flywheel's spin into the
// rear wheels, which spin up and let the rear swing further than the same inputs without it.
TEST_P(BreakAwayTest, PowerOverAndAClutchKickStepTheRearOut) {
    struct Run {
        float mostDegrees = 0.0f;  // drift angle
        float mostSpin = 0.0f;     // rear wheels' forward slip
    };
    auto drive = [&](float kmh, float steer, bool kick) {
        CarController& car = MakeCatalogueCar();
        RunUpTo(car, kmh);
        driver->inputs = {};
        driver->inputs.throttleInput = 1.0f;
        driver->inputs.steerInput = steer;
        driver->inputs.clutchInput = kick ? 1.0f : 0.0f;
        MotionLog log;
        Drive(car, log, 0.3f);
        driver->inputs.clutchInput = 0.0f;
        Run run;
        RunUntil([] { return false; }, 1.5f, [&] {
            run.mostDegrees = std::max(run.mostDegrees, DriftAngle(CarMotion::Of(car), 1));
            for (carkit::WheelCollider* wheel : {car.rearAxle.left.Get(), car.rearAxle.right.Get()})
                run.mostSpin = std::max(run.mostSpin, wheel->forwardSlip());
        });
        engine::Engine::DestroyImmediate(&car.gameObject());
        return run;
    };
    EXPECT_GE(drive(40.0f, 1.0f, false).mostDegrees, 12.0f) << "power over on full lock";
    // In third at 90 km/h on a fifth of lock.
    const Run steady = drive(90.0f, 0.2f, false);
    const Run kicked = drive(90.0f, 0.2f, true);
    // Without the flywheel's kick the pedal would only have cost drive.
    EXPECT_GT(kicked.mostSpin, steady.mostSpin + 0.01f);
    EXPECT_GT(kicked.mostDegrees, steady.mostDegrees + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BreakAwayTest, CATALOGUE_CARS);

using HandbrakeSpinTest = CatalogueCarTest;

TEST_P(HandbrakeSpinTest, HandbrakeAndFullLockAtFiftyComesToRestInOnePiece) {
    CarController& car = MakeCatalogueCar();
    RunUpTo(car, 50.0f);
    driver->inputs = {};
    driver->inputs.handbrakeInput = 1.0f;
    driver->inputs.steerInput = 1.0f;
    physics::Rigidbody& body = *car.rigidbody();
    float fastest = 0.0f, fastestTurn = 0.0f;
    const float stopped = RunUntil([&] { return body.velocity().magnitude() < 0.1f && body.angularVelocity().magnitude() < 0.05f; },
                                   15.0f, [&] {
                                       ASSERT_TRUE(body.position().IsFinite() && body.velocity().IsFinite() &&
                                                   body.angularVelocity().IsFinite());
                                       fastest = std::max(fastest, body.velocity().magnitude() * 3.6f);
                                       fastestTurn = std::max(fastestTurn, body.angularVelocity().magnitude());
                                       ASSERT_GT(body.position().y, -0.1f); // never through the ground
                                       ASSERT_GT(car.transform().up().y, 0.5f); // on its wheels
                                   });
    EXPECT_LT(stopped, 15.0f);
    EXPECT_LT(fastest, 52.0f);
    EXPECT_LT(fastestTurn, 6.0f); // rad/s
    for (carkit::WheelCollider* wheel : car.AllWheels()) EXPECT_TRUE(wheel->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HandbrakeSpinTest, CATALOGUE_CARS);

} // namespace
} // namespace carkit_test
