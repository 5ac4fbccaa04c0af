/*
 * Follows the scene manager while cars are built, registered as the player's, spawned from a
 * template, moved and destroyed. The fixture listens to two events, the manager's own and the
 * static one of the car class, and keeps a list for each so that tests can compare what was raised
 * and in which order. Destroying a car is deferred, so the tests run a frame before they look at
 * the result.
 */
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace carkit_test {
namespace {

using carkit::CarController;
using carkit::VehicleSceneManager;

class VehicleSceneManagerTest : public CarTest {
protected:
    VehicleSceneManagerTest() {
        manager.playerVehicleChanged.Subscribe([this](CarController* car) { changes.push_back(car); });
        _subscription = CarController::OnVehicleChanged.Subscribe([this](CarController& car) { vehicleChanged.push_back(&car); });
    }
    // The event is static and outlives the fixture, while its handler captures this. Left
    // subscribed, it would write into a destroyed list when a later test changes cars.
    ~VehicleSceneManagerTest() override { CarController::OnVehicleChanged.Unsubscribe(_subscription); }
    VehicleSceneManager& manager = VehicleSceneManager::GetOrCreate();
    std::vector<CarController*> changes;
    std::vector<CarController*> vehicleChanged;

private:
    int _subscription = 0;
};

TEST_F(VehicleSceneManagerTest, IsFoundOnceMadeAndKnowsTheCarsThatComeAndGo) {
    EXPECT_EQ(VehicleSceneManager::Instance(), &manager);
    EXPECT_EQ(&VehicleSceneManager::GetOrCreate(), &manager);
    CarController& a = MakeCar({}, {-5, 0, 0}, "A");
    CarController& b = MakeCar({}, {5, 0, 0}, "B");
    // The cars are listed in the order they were made.
    EXPECT_EQ(manager.AllVehicles(), (std::vector<CarController*>{&a, &b}));

    engine::Engine::Destroy(&b.gameObject());
    Frames(1);
    EXPECT_EQ(manager.AllVehicles(), std::vector<CarController*>{&a});
}

TEST_F(VehicleSceneManagerTest, PlayerCarChangesRaiseTheEventsOnce) {
    CarController& a = MakeCar({}, {-5, 0, 0}, "A");
    CarController& b = MakeCar({}, {5, 0, 0}, "B");
    manager.RegisterPlayerVehicle(a, false, false);
    // Car A is already active, so neither list grows, but the two flags still take effect: control
    // and engine go from off to on.
    manager.RegisterPlayerVehicle(a, true, true); // same car: settings only
    EXPECT_TRUE(a.canControl);
    EXPECT_TRUE(a.engineRunning());
    manager.RegisterPlayerVehicle(b);
    EXPECT_EQ(manager.activePlayerVehicle(), &b);
    EXPECT_EQ(changes, (std::vector<CarController*>{&a, &b}));
    EXPECT_EQ(vehicleChanged, (std::vector<CarController*>{&a, &b}));

    engine::Engine::Destroy(&b.gameObject());
    Frames(1);
    EXPECT_EQ(manager.activePlayerVehicle(), nullptr);
    // The manager's event passes a pointer, so it can report with null that no player car is left.
    // The static event passes a reference and has no such value.
    EXPECT_EQ(changes.back(), nullptr);
}

TEST_F(VehicleSceneManagerTest, SpawnAndTransportPutTheCarAtRest) {
    engine->RegisterTemplate("Player Cars/Test", [](engine::GameObject& root) { carkit::CarBuilder::Build(root); });
    CarController* car = VehicleSceneManager::SpawnVehicle("Player Cars/Test", {0, 0, 10}, {}, true, true, true);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(manager.activePlayerVehicle(), car);
    // This car was not made by MakeCar, so the fixture's driver is attached by hand before the
    // throttle is set.
    car->inputProvider = driver;
    driver->inputs.throttleInput = 1.0f;
    Seconds(2.0f);
    ASSERT_GT(car->speed(), 10.0f);

    VehicleSceneManager::Transport(*car, {20, 0, 0}, engine::Quaternion::Euler(0, 90, 0));
    // Released before the frame runs, since full throttle would speed the car up again and blur
    // the check for rest.
    driver->inputs = {};
    Frames(1);
    EXPECT_NEAR(car->transform().position().x, 20.0f, 0.1f);
    // The car was going faster than 10 one frame earlier, too much to lose by rolling out, so the
    // transport itself must have dropped the speed.
    EXPECT_LT(std::fabs(car->speed()), 1.0f);

    EXPECT_EQ(VehicleSceneManager::SpawnVehicle("Player Cars/Missing", {}, {}, true, true, true), nullptr);
}

} // namespace
} // namespace carkit_test
