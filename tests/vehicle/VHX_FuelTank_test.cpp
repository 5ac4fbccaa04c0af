#include "vehicle/VHX_FuelTank.h"

#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"

#include <gtest/gtest.h>

namespace {

using carkit::CarController;

// A real car with its fuel tank under the add-ons holder, the engine held at a set speed.
class FuelTankTest : public carkit_test::CarTest {
protected:
    VHX_FuelTank& MakeTank(CarController& car, float setUpFuel = 60.0f) {
        auto& addons = engine::GameObject::Create("Addons", &car.transform());
        addons.AddComponent<carkit::VehicleAddons>();
        auto& object = engine::GameObject::Create("Fuel Tank", &addons.transform());
        object.SetActive(false); // set up before its steps run, as a car template does
        auto& tank = object.AddComponent<VHX_FuelTank>();
        tank.fuelTankCapacity = setUpFuel;
        object.SetActive(true);
        return tank;
    }
    void HoldEngineAt(CarController& car, float rpm) {
        car.carEngine.overrideRPM = true;
        car.carEngine.rpm = rpm;
    }
};

TEST_F(FuelTankTest, BurnsWithTheEnginesRevolutionsAndFrameTime) {
    struct Case {
        float rpm;
        bool running;
        float seconds;
        float burnt;
    };
    const Case cases[] = {
        {6000.0f, true, 10.0f, 0.6f},  // 0.06 a second at 6000 rpm: a tank of 60 lasts 1000 s
        {3000.0f, true, 10.0f, 0.3f},
        {6000.0f, true, 1.0f, 0.06f},
        {6000.0f, false, 10.0f, 0.0f}, // an engine that is off keeps its fuel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rpm << " rpm, running " << c.running);
        CarController& car = MakeCar();
        // A small tank keeps float rounding of the tiny per-frame burn out of the sums.
        VHX_FuelTank& tank = MakeTank(car, 1.0f);
        Frames(1, 0.02f); // start step
        HoldEngineAt(car, c.rpm);
        if (!c.running) car.KillEngine();
        const float before = tank.fuelTankCapacity;
        Frames(static_cast<int>(c.seconds / 0.02f + 0.5f), 0.02f);
        EXPECT_NEAR(before - tank.fuelTankCapacity, c.burnt, 1e-5f);
        const float left = tank.fuelTankCapacity;
        Frames(1, 0.02f); // the fill fraction is taken before the frame's burn
        EXPECT_FLOAT_EQ(tank.fuelTankFillAmount, left / 1.0f);
        if (c.running) {
            EXPECT_NEAR(tank.currentFuelConsumption, c.rpm * 20.0f * 0.05f * 0.02f, 1e-3f);
        }
        engine::Engine::DestroyImmediate(&car.gameObject());
    }
}

TEST_F(FuelTankTest, AnEmptyTankStopsTheEngineAndStopsItAgainAfterARestart) {
    CarController& car = MakeCar();
    VHX_FuelTank& tank = MakeTank(car, 60.0f);
    Frames(1, 0.02f);
    tank.fuelTankCapacity = 0.001f;
    HoldEngineAt(car, 6000.0f);
    Frames(1, 0.02f);
    EXPECT_EQ(tank.fuelTankCapacity, 0.0f);
    EXPECT_FALSE(car.engineRunning());
    Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(tank.fuelTankFillAmount, 0.0f);

    // The starter turns, the engine catches in a physics step and the frame after it stops it.
    car.StartEngine();
    ASSERT_TRUE(car.engineStarting());
    ASSERT_LT(RunUntil([&] { return !car.engineStarting(); }, 2.0f), 2.0f);
    EXPECT_FALSE(car.engineRunning());
    EXPECT_EQ(tank.fuelTankCapacity, 0.0f);

    // Without stopEngine the car runs on with an empty tank.
    tank.stopEngine = false;
    car.StartEngine();
    Seconds(1.0f);
    EXPECT_TRUE(car.engineRunning());
    EXPECT_EQ(tank.fuelTankCapacity, 0.0f);
}

TEST_F(FuelTankTest, RefillAddsAnAmountPerSecondUpToTheFullTank) {
    struct Case {
        float setUp;       // full tank
        float start;       // fuel before refilling
        float perSecond;
        int frames;        // of 0.02 s
        float expected;
    };
    const Case cases[] = {
        {60.0f, 20.0f, 10.0f, 50, 30.0f},   // one second at 50 frames a second adds 10
        {60.0f, 20.0f, 10.0f, 25, 25.0f},
        {60.0f, 55.0f, 10.0f, 50, 60.0f},   // never beyond the full tank
        {30.0f, 0.0f, 100.0f, 50, 30.0f},   // the full tank is the set-up fuel
        {60.0f, 20.0f, 0.0f, 50, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.perSecond << "/s for " << c.frames << " frames");
        CarController& car = MakeCar();
        car.KillEngine(); // nothing burnt while refilling
        VHX_FuelTank& tank = MakeTank(car, c.setUp);
        Frames(1, 0.02f);
        EXPECT_FLOAT_EQ(tank.fuelTankCapacityDefault(), c.setUp);
        tank.fuelTankCapacity = c.start;
        for (int i = 0; i < c.frames; ++i) {
            Frames(1, 0.02f);
            tank.Refill(c.perSecond);
        }
        EXPECT_NEAR(tank.fuelTankCapacity, c.expected, 1e-4f);
        engine::Engine::DestroyImmediate(&car.gameObject());
    }
}

TEST_F(FuelTankTest, RefillWithoutAnAmountFillsTheTank) {
    CarController& car = MakeCar();
    VHX_FuelTank& tank = MakeTank(car, 45.0f);
    Frames(1, 0.02f);
    tank.fuelTankCapacity = 3.0f;
    tank.Refill();
    EXPECT_FLOAT_EQ(tank.fuelTankCapacity, 45.0f);
}

TEST_F(FuelTankTest, ATankSetUpEmptyReadsEmpty) {
    CarController& car = MakeCar();
    car.KillEngine();
    VHX_FuelTank& tank = MakeTank(car, 0.0f);
    Frames(2, 0.02f);
    EXPECT_EQ(tank.fuelTankFillAmount, 0.0f);
}

} // namespace
