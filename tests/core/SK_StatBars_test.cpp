/*
 * Checks the numbers behind the car statistics bars: the target of each bar between 0 and 1, the
 * target at full upgrade, and the easing of a shown value toward its target. Cars are built by the
 * fixture and fitted with upgrade components, then read through Of(). A target is optional, and an
 * empty one means that the car has no such part.
 */
#include "core/SK_StatBars.h"

#include "core/SK_ShownCar.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/StatUpgrade.h"
#include "platform/carkit/WheelCollider.h"
#include "tests/platform/carkit/CarFixture.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"
#include "vehicle/VehicleFitting.h"

#include <gtest/gtest.h>

namespace {

class StatBarsTest : public carkit_test::CarTest {};

TEST_F(StatBarsTest, SpeedTargetFollowsTheFinalDriveRatio) {
    // The results fit (6 - ratio) / 3 held between 0 and 1: 4.5 gives 0.5, 7.5 gives -0.5 and is
    // raised to 0, and 2 gives 1.33 and is cut to 1. NaN gives an empty bar.
    struct Case {
        float ratio;
        float target;
    } cases[] = {{4.5f, 0.5f}, {6.0f, 0.0f}, {7.5f, 0.0f}, {3.0f, 1.0f}, {2.0f, 1.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_FLOAT_EQ(SK_StatBars::SpeedTarget(c.ratio), c.target);
    }
}

TEST_F(StatBarsTest, TargetsOfACarNowAndAtFullUpgrade) {
    carkit::CarController& car = MakeCar();
    car.carEngine.maxEngineTorque = 400.0f;
    for (carkit::WheelCollider* wheel : car.AllWheels()) wheel->sidewaysFriction.stiffness = 1.0f;
    car.maxBrakeTorque = 3000.0f;
    car.differential.finalDriveRatio = 4.5f;
    vehicle::FitVehicleComponents(car.gameObject());
    Frames(2);
    auto* upgrades = SK_ShownCar::UpgradesOf(car);
    ASSERT_NE(upgrades, nullptr);
    // Differs from the factor that the other upgrades show, so the engine's own value must be
    // used: 0.5 * 1.6 = 0.8, while handling and brake go from 0.5 to 0.6, a factor of 1.2.
    upgrades->Engine().efficiency = 1.6f;

    const SK_StatBars::Targets t = SK_StatBars::Of(&car);
    struct Bar {
        const char* name;
        std::optional<float> target;
        float expected;
    } bars[] = {
        {"engine", t.engine, 0.5f},         {"handling", t.handling, 0.5f},     {"brake", t.brake, 0.5f},
        {"speed", t.speed, 0.5f},           {"engineMax", t.engineMax, 0.8f},   {"handlingMax", t.handlingMax, 0.6f},
        {"brakeMax", t.brakeMax, 0.6f},     {"speedMax", t.speedMax, (6.0f - 4.5f * 0.92f) / 3.0f},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.target.has_value());
        EXPECT_NEAR(*b.target, b.expected, 1e-4f);
    }
}

TEST_F(StatBarsTest, ACarWithoutUpgradesShowsEmptyFullBarsAndGainsNone) {
    carkit::CarController& car = MakeCar();
    vehicle::VehicleFitting fitting;
    fitting.upgrades = false;
    vehicle::FitVehicleComponents(car.gameObject(), fitting);
    Frames(2);
    const SK_StatBars::Targets t = SK_StatBars::Of(&car);
    EXPECT_TRUE(t.engine.has_value());
    EXPECT_FALSE(t.engineMax || t.handlingMax || t.brakeMax || t.speedMax);
    // Reading the targets must not add upgrade components to a car that was fitted without them.
    EXPECT_EQ(car.transform().Find("Customizer/Upgrades"), nullptr);
    EXPECT_EQ(car.gameObject().GetComponentInChildren<carkit::EngineUpgrade>(true), nullptr);

    const SK_StatBars::Targets none = SK_StatBars::Of(nullptr);
    EXPECT_FALSE(none.engine || none.speed || none.engineMax);
}

TEST_F(StatBarsTest, BarsEaseTowardTheirTargetAndAMissingPartShowsZeroAtOnce) {
    // From 0 toward 1, a step of 0.1 s reaches 0.3. Targets of 2 and -1 end at 1 and 0, so a bar
    // cannot leave its range. An empty target drops 0.8 to 0 even in 0.01 s, without easing.
    struct Case {
        float value;
        std::optional<float> target;
        float dt;
        float after;
    } cases[] = {{0.0f, 1.0f, 0.1f, 0.3f}, {0.5f, 2.0f, 1.0f, 1.0f}, {0.8f, std::nullopt, 0.01f, 0.0f},
                 {0.2f, -1.0f, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(SK_StatBars::Ease(c.value, c.target, c.dt), c.after, 1e-5f);
    }
}

} // namespace
