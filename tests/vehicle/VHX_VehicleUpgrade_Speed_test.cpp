/*
 * Checks how the speed upgrade shortens a car's final drive ratio by level and efficiency, and how
 * it keeps the stock ratio to return to. A test sets a level, which is only stored if it lies in 0
 * to 5, and then applies it with UpdateStats or Initialize. Results are always worked out from the
 * stock ratio in defRatio, so applying twice does not add up.
 */
#include "vehicle/VHX_VehicleUpgrade_Speed.h"

#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"

#include <gtest/gtest.h>

namespace {

using carkit::CarController;

class SpeedUpgradeTest : public carkit_test::CarTest {
protected:
    VHX_VehicleUpgrade_Speed& MakeSpeed(CarController& car) {
        return engine::GameObject::Create("Speed", &car.transform()).AddComponent<VHX_VehicleUpgrade_Speed>();
    }
};

TEST_F(SpeedUpgradeTest, FinalDriveAtEachLevel) {
    struct Case {
        float efficiency;
        int level;
        float multiplier; // of the stock ratio
    };
    // The cut is 40 % × (efficiency - 1, held to 0..1) × level / 5. For 1.2 at level 5 that is 0.4
    // × 0.2 = 0.08, so 0.92 remains; for 3.0 at level 2 it is 0.4 × 1 × 0.4 = 0.16, so 0.84
    // remains.
    const Case cases[] = {
        {1.2f, 0, 1.0f},   {1.2f, 1, 0.984f}, {1.2f, 2, 0.968f}, {1.2f, 3, 0.952f},
        {1.2f, 4, 0.936f}, {1.2f, 5, 0.92f},
        {1.0f, 5, 1.0f},   // no strength: no change
        {0.5f, 5, 1.0f},   // only the part above 1 counts
        {3.0f, 5, 0.6f},   // clamped to the full 40 %
        {3.0f, 2, 0.84f},
        {1.5f, 5, 0.8f},
    };
    CarController& car = MakeCar();
    const float stock = car.differential.finalDriveRatio;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "efficiency " << c.efficiency << " level " << c.level);
        EXPECT_NEAR(VHX_VehicleUpgrade_Speed::RatioFor(stock, c.efficiency, c.level), stock * c.multiplier, 1e-5f);

        // A new upgrade takes the ratio it finds on the car as stock, so the one left by the
        // previous row must be undone first.
        car.differential.finalDriveRatio = stock;
        VHX_VehicleUpgrade_Speed& speed = MakeSpeed(car);
        speed.efficiency = c.efficiency;
        ASSERT_TRUE(speed.SetSpeedLevel(c.level));
        speed.UpdateStats();
        EXPECT_NEAR(car.differential.finalDriveRatio, stock * c.multiplier, 1e-5f);
        // Applying again (a remote copy does it every frame of its window) keeps the stock ratio.
        speed.UpdateStats();
        EXPECT_NEAR(car.differential.finalDriveRatio, stock * c.multiplier, 1e-5f);
        EXPECT_FLOAT_EQ(speed.defRatio, stock);
        engine::Engine::DestroyImmediate(&speed.gameObject());
    }
}

TEST_F(SpeedUpgradeTest, ARatioSetUpOnTheCarIsTheStockRatioForGood) {
    CarController& car = MakeCar();
    VHX_VehicleUpgrade_Speed& speed = MakeSpeed(car);
    // A ratio given beforehand wins over the car's own: 4.0 × 0.92 = 3.68 at level 5, and Restore
    // goes back to 4.0.
    speed.defRatio = 4.0f;
    speed.SetSpeedLevel(5);
    speed.Initialize();
    EXPECT_NEAR(car.differential.finalDriveRatio, 3.68f, 1e-5f);
    speed.Restore();
    EXPECT_EQ(speed.SpeedLevel(), 0);
    EXPECT_FLOAT_EQ(car.differential.finalDriveRatio, 4.0f);
    EXPECT_FLOAT_EQ(speed.defRatio, 4.0f);
}

TEST_F(SpeedUpgradeTest, LevelsOutsideZeroToFiveAreNotStored) {
    CarController& car = MakeCar();
    VHX_VehicleUpgrade_Speed& speed = MakeSpeed(car);
    ASSERT_TRUE(speed.SetSpeedLevel(3));
    for (int bad : {6, -1, -7, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(speed.SetSpeedLevel(bad));
        EXPECT_EQ(speed.SpeedLevel(), 3);
    }
}

TEST_F(SpeedUpgradeTest, WithoutADifferentialItLogsAndSwitchesItselfOff) {
    auto& loose = engine->CreateObject("Loose Speed").AddComponent<VHX_VehicleUpgrade_Speed>();
    loose.SetSpeedLevel(2);
    EXPECT_FALSE(loose.CanApply());
    loose.UpdateStats();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, VHX_VehicleUpgrade_Speed::kNoDifferential));
    EXPECT_FALSE(loose.enabled());
    loose.Restore(); // nothing to restore without a differential
    // Restore normally sets the level to 0, but here it returns without touching it.
    EXPECT_EQ(loose.SpeedLevel(), 2);
}

} // namespace
