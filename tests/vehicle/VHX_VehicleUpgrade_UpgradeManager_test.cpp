/*
 * Tests the upgrade manager, which puts engine, brake, handling and speed levels on a real car.
 * Upgrades called by the player raise a level by one, write it into the customizer's loadout and,
 * with auto save on, store it under the car's save name. The WithoutSave calls set a given level
 * and leave the loadout alone. Initialize takes the levels from the loadout, so it has to run
 * after a test has prepared that loadout. StoringHub stands in for the car's customizer and counts
 * the saves.
 */
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include "platform/carkit/CustomizationHub.h"
#include "platform/carkit/CustomizationLoadout.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "tests/platform/carkit/CarFixture.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VehicleFitting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using carkit::CarController;
using carkit::CustomizationLoadout;
using carkit::UpgradeKind;

// A customizer that keeps the loadout and stores it under its save name, as the car's does.
class StoringHub final : public engine::Script, public carkit::CustomizationHub {
public:
    CustomizationLoadout loadout;
    std::string saveName = "UpgradeCar";
    bool autoSave = true;
    // Counts calls of Save, so that a test can tell a stored upgrade from one that only refreshed
    // the loadout.
    int saves = 0;

    // Hands out the member itself, so levels the manager writes show up here even when Save is
    // never called.
    CustomizationLoadout& GetLoadout() override { return loadout; }
    void Save() override {
        ++saves;
        prefs::Prefs::SetString(saveName, loadout.ToJson());
    }
    bool AutoSave() const override { return autoSave; }
};

// A real car with a customizer on a direct child of its root and the upgrade manager below it.
class UpgradeManagerTest : public carkit_test::CarTest {
protected:
    UpgradeManagerTest() { prefs::Prefs::Use(nullptr); }

    // Plain pointers to components that live on the car's objects; they are no longer valid once
    // the car is destroyed.
    struct Rig {
        CarController* car;
        StoringHub* hub;
        VHX_VehicleUpgrade_UpgradeManager* manager;
    };
    Rig MakeRig(bool withUpgrades = true, const std::string& name = "UpgradeCar") {
        CarController& car = MakeCar({}, {}, name);
        auto& customizer = engine::GameObject::Create("Customizer", &car.transform());
        auto& hub = customizer.AddComponent<StoringHub>();
        // The car's name is also its save key, so rigs with different names do not share a stored
        // loadout.
        hub.saveName = name;
        auto& upgrades = engine::GameObject::Create("Upgrades", &customizer.transform());
        auto& manager = upgrades.AddComponent<VHX_VehicleUpgrade_UpgradeManager>();
        if (withUpgrades) {
            // Reading an upgrade creates its child object if it is missing, which is why the
            // results can be dropped. Without these calls the manager starts with no upgrades at
            // all.
            manager.Engine();
            manager.Brake();
            manager.Handling();
            manager.Speed();
        }
        return {&car, &hub, &manager};
    }
};

TEST_F(UpgradeManagerTest, EachLevelRaisesTheStatsFromTheStockValues) {
    Rig rig = MakeRig();
    CarController& car = *rig.car;
    const float torque = car.carEngine.maxEngineTorque;
    const float brake = car.maxBrakeTorque;
    // Grip differs front to rear; each wheel keeps its share.
    car.frontAxle.left->sidewaysFriction.stiffness = car.frontAxle.right->sidewaysFriction.stiffness = 1.1f;
    car.rearAxle.left->sidewaysFriction.stiffness = car.rearAxle.right->sidewaysFriction.stiffness = 0.9f;
    const float ratio = car.differential.finalDriveRatio;
    const float limit = car.maxSpeed;
    const float drag = car.dragCoefficient;
    // The two front wheels at 1.1 and the two rear ones at 0.9 give a mean of 1.0.
    EXPECT_FLOAT_EQ(rig.manager->Handling().StockValue(), 1.0f); // the mean grip, before the first run too
    rig.manager->Initialize();

    // Default efficiency 1.2: each level adds 4 % of the stock engine, brake and grip values and
    // takes 1.6 % off the final drive, with the speed limit up and the drag down in proportion.
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        // The pass for level 0 upgrades nothing and so checks that Initialize alone leaves the
        // stock values in place.
        if (level > 0) {
            EXPECT_TRUE(rig.manager->UpgradeEngine());
            EXPECT_TRUE(rig.manager->UpgradeBrake());
            EXPECT_TRUE(rig.manager->UpgradeHandling());
            EXPECT_TRUE(rig.manager->UpgradeSpeed());
        }
        const float up = 1.0f + 0.04f * static_cast<float>(level);
        EXPECT_NEAR(car.carEngine.maxEngineTorque, torque * up, 1e-3f);
        EXPECT_NEAR(car.maxBrakeTorque, brake * up, 1e-2f);
        EXPECT_NEAR(car.frontAxle.left->sidewaysFriction.stiffness, 1.1f * up, 1e-5f);
        EXPECT_NEAR(car.rearAxle.right->sidewaysFriction.stiffness, 0.9f * up, 1e-5f);
        const float share = 1.0f - 0.016f * static_cast<float>(level);
        EXPECT_NEAR(car.differential.finalDriveRatio, ratio * share, 1e-5f);
        EXPECT_NEAR(car.maxSpeed, limit / share, 1e-2f);
        // The limit grows by 1 / share and the drag shrinks by share cubed, so drag × limit³ stays
        // the same. At level 5 the share is 0.92: the limit rises to about 1.087 times and the
        // drag falls to about 0.779 times the stock value.
        EXPECT_NEAR(car.dragCoefficient, drag * share * share * share, 1e-5f);
        EXPECT_EQ(rig.manager->EngineLevel(), level);
        EXPECT_EQ(rig.manager->BrakeLevel(), level);
        EXPECT_EQ(rig.manager->HandlingLevel(), level);
        EXPECT_EQ(rig.manager->SpeedLevel(), level);
    }
    // The garage's full bars read the stock values, not the upgraded ones.
    EXPECT_FLOAT_EQ(rig.manager->Engine().StockValue(), torque);
    EXPECT_FLOAT_EQ(rig.manager->Brake().StockValue(), brake);
    EXPECT_FLOAT_EQ(rig.manager->Speed().StockRatio(), ratio);
    // The engine's torque curve follows its peak, so the car really pulls harder.
    EXPECT_NEAR(car.carEngine.TorqueAt(car.carEngine.torqueCurve.PeakRPM()), torque * 1.2f, 0.5f);

    // Every value must return to what was read before Initialize, including the different grip
    // front and rear.
    rig.manager->Restore();
    EXPECT_FLOAT_EQ(car.carEngine.maxEngineTorque, torque);
    EXPECT_FLOAT_EQ(car.maxBrakeTorque, brake);
    EXPECT_FLOAT_EQ(car.frontAxle.left->sidewaysFriction.stiffness, 1.1f);
    EXPECT_FLOAT_EQ(car.rearAxle.right->sidewaysFriction.stiffness, 0.9f);
    EXPECT_FLOAT_EQ(car.differential.finalDriveRatio, ratio);
    EXPECT_FLOAT_EQ(car.maxSpeed, limit);
    EXPECT_FLOAT_EQ(car.dragCoefficient, drag);
    EXPECT_EQ(rig.manager->EngineLevel(), 0);
    EXPECT_EQ(rig.manager->SpeedLevel(), 0);
}

TEST_F(UpgradeManagerTest, AnUpgradedEngineReachesSpeedSooner) {
    auto secondsTo80 = [&](int engineLevel, float x) {
        // A name for each level keeps the two runs from sharing a save key.
        Rig rig = MakeRig(true, "Car" + std::to_string(engineLevel));
        rig.car->Teleport({x, 0.0f, 0.0f}, {});
        rig.manager->Initialize();
        EXPECT_TRUE(rig.manager->UpgradeEngineWithoutSave(engineLevel));
        Seconds(0.5f);
        const float seconds = AccelerateTo(*rig.car, 80.0f, 20.0f);
        engine::Engine::Destroy(&rig.car->gameObject());
        // Gives the destroyed car a frame to go before the next one is built.
        Frames(1);
        return seconds;
    };
    const float stock = secondsTo80(0, -20.0f);
    const float upgraded = secondsTo80(5, 20.0f);
    // The run is given at most 20 s, so a smaller time shows that the stock car did reach 80 and
    // the comparison below means something.
    EXPECT_LT(stock, 20.0f);
    EXPECT_LT(upgraded, stock * 0.95f) << stock << " " << upgraded;
}

TEST_F(UpgradeManagerTest, ASavingUpgradeRefreshesAndStoresTheLoadoutUntilLevelFive) {
    Rig rig = MakeRig();
    rig.manager->Initialize();
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(rig.manager->UpgradeSpeed());
    // One save for each upgrade made, not one for the whole series.
    EXPECT_EQ(rig.hub->saves, 5);
    EXPECT_EQ(rig.hub->loadout.speedLevel, 5);
    const float ratio = rig.car->differential.finalDriveRatio;

    // The sixth changes nothing and saves nothing.
    EXPECT_FALSE(rig.manager->CanUpgrade(UpgradeKind::Speed));
    EXPECT_FALSE(rig.manager->UpgradeSpeed());
    EXPECT_EQ(rig.hub->saves, 5);
    EXPECT_EQ(rig.manager->SpeedLevel(), 5);
    EXPECT_FLOAT_EQ(rig.car->differential.finalDriveRatio, ratio);

    // Reads the stored text back instead of the hub's copy, so the JSON round trip is checked as
    // well.
    auto stored = CustomizationLoadout::FromJson(prefs::Prefs::GetString("UpgradeCar"));
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->speedLevel, 5);
    EXPECT_EQ(stored->engineLevel, 0);
}

TEST_F(UpgradeManagerTest, WithoutAutoSaveTheLoadoutIsRefreshedButNothingIsStored) {
    Rig rig = MakeRig();
    rig.hub->autoSave = false;
    rig.manager->Initialize();
    EXPECT_TRUE(rig.manager->UpgradeEngine());
    EXPECT_TRUE(rig.manager->UpgradeEngine());
    // The level reaches the loadout without a save, ready for a later one to store.
    EXPECT_EQ(rig.hub->loadout.engineLevel, 2);
    EXPECT_EQ(rig.hub->saves, 0);
    EXPECT_FALSE(prefs::Prefs::HasKey("UpgradeCar"));
}

TEST_F(UpgradeManagerTest, LevelsAreSavedAndRestoredThroughTheCarsLoadout) {
    // The car as the game fits it: customizer, part managers and the four upgrades.
    auto makeFittedCar = [&] {
        CarController& car = MakeCar({}, {}, "Fitted");
        VHX_Customizer& customizer = vehicle::FitVehicleComponents(car.gameObject());
        Seconds(0.1f); // the customizer initialises 0.02 s after it is enabled
        // The customizer hands out its manager as a more general type; the cast gives null if
        // another kind is fitted, which the callers check before using it.
        auto* manager = dynamic_cast<VHX_VehicleUpgrade_UpgradeManager*>(customizer.UpgradeManager());
        EXPECT_NE(manager, nullptr);
        return std::pair{&car, manager};
    };
    float upgradedTorque = 0.0f;
    float upgradedRatio = 0.0f;
    {
        auto [car, manager] = makeFittedCar();
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager->UpgradeEngine());
        EXPECT_TRUE(manager->UpgradeBrake());
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(manager->UpgradeSpeed());
        upgradedTorque = car->carEngine.maxEngineTorque;
        upgradedRatio = car->differential.finalDriveRatio;
        auto stored = CustomizationLoadout::FromJson(prefs::Prefs::GetString("Fitted"));
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(stored->engineLevel, 3);
        EXPECT_EQ(stored->brakeLevel, 1);
        EXPECT_EQ(stored->handlingLevel, 0);
        EXPECT_EQ(stored->speedLevel, 5);
        // The first car has to be gone before the next one is made, so that the levels can only
        // come from the stored loadout.
        engine::Engine::DestroyImmediate(&car->gameObject());
    }
    // The next run: a fresh car of the same name comes up with the stored levels on it.
    auto [car, manager] = makeFittedCar();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->EngineLevel(), 3);
    EXPECT_EQ(manager->BrakeLevel(), 1);
    EXPECT_EQ(manager->HandlingLevel(), 0);
    EXPECT_EQ(manager->SpeedLevel(), 5);
    EXPECT_FLOAT_EQ(car->carEngine.maxEngineTorque, upgradedTorque);
    EXPECT_FLOAT_EQ(car->differential.finalDriveRatio, upgradedRatio);
    // 3.3 × 0.92 is about 3.036. Had the upgraded ratio been taken for stock and cut again, the
    // result would be about 2.793.
    EXPECT_FLOAT_EQ(car->differential.finalDriveRatio, 3.3f * 0.92f);
    // A further upgrade goes on from the restored level.
    EXPECT_TRUE(manager->UpgradeEngine());
    EXPECT_EQ(CustomizationLoadout::FromJson(prefs::Prefs::GetString("Fitted"))->engineLevel, 4);
}

TEST_F(UpgradeManagerTest, AStoredLevelMakesItsMissingUpgradeAgain) {
    // The manager begins without upgrade children, so the loadout alone decides what Initialize
    // creates.
    Rig rig = MakeRig(false);
    rig.hub->loadout.engineLevel = 2;
    rig.manager->Initialize();
    EXPECT_EQ(rig.manager->LevelOrMissing(UpgradeKind::Engine), 2);
    EXPECT_EQ(rig.manager->LevelOrMissing(UpgradeKind::Brake), -1); // level 0: nothing made
    // Level 2 adds 2 × 4 % to the stock torque of 260, which gives 280.8.
    EXPECT_NEAR(rig.car->carEngine.maxEngineTorque, 260.0f * 1.08f, 1e-3f);
}

TEST_F(UpgradeManagerTest, ReceivedLevelsOutsideZeroToFiveAreRefused) {
    Rig rig = MakeRig();
    rig.manager->Initialize();
    // Read after Initialize with an empty loadout, so this is the torque at level 0, the stock
    // value.
    const float torque = rig.car->carEngine.maxEngineTorque;
    struct Case {
        int level;
        bool applied;
    };
    for (const Case c : {Case{5, true}, Case{0, true}, Case{6, false}, Case{-1, false}, Case{-7, false},
                         Case{1 << 30, false}}) {
        SCOPED_TRACE(c.level);
        // Back to level 2 before each case, so that a refused level is told apart from one that
        // was applied or clamped to 0 or 5.
        rig.manager->UpgradeEngineWithoutSave(2);
        EXPECT_EQ(rig.manager->UpgradeEngineWithoutSave(c.level), c.applied);
        EXPECT_EQ(rig.manager->EngineLevel(), c.applied ? c.level : 2);
        EXPECT_EQ(rig.manager->UpgradeSpeedWithoutSave(c.level), c.applied);
    }
    rig.manager->UpgradeEngineWithoutSave(5);
    EXPECT_NEAR(rig.car->carEngine.maxEngineTorque, torque * 1.2f, 1e-3f);
    // None of the calls above may save or write to the loadout, although they did change the car.
    EXPECT_EQ(rig.hub->saves, 0);
    EXPECT_EQ(rig.hub->loadout.engineLevel, 0);
}

TEST_F(UpgradeManagerTest, InitialiseKeepsTheComponentsLevelForALoadoutLevelOutOfRange) {
    Rig rig = MakeRig();
    // Set on the component before Initialize, so there is a level to fall back on when the
    // loadout's 6 is rejected. The engine's -7 falls back to 0 in the same way, while the valid
    // speed level 2 is still taken: each kind is judged by itself.
    rig.manager->UpgradeBrakeWithoutSave(4);
    rig.hub->loadout.brakeLevel = 6;
    rig.hub->loadout.engineLevel = -7;
    rig.hub->loadout.speedLevel = 2;
    rig.manager->Initialize();
    EXPECT_EQ(rig.manager->BrakeLevel(), 4);
    EXPECT_EQ(rig.manager->EngineLevel(), 0);
    EXPECT_EQ(rig.manager->SpeedLevel(), 2);
    // Still initialised: the brake level is on the car.
    EXPECT_GT(rig.car->maxBrakeTorque, 3000.0f);
}

TEST_F(UpgradeManagerTest, ReadingAMissingUpgradeMakesExactlyOneChild) {
    Rig rig = MakeRig(false);
    // SpeedLevel reports a missing upgrade as level 0; LevelOrMissing answers -1 and so tells it
    // from one that exists at level 0.
    EXPECT_EQ(rig.manager->SpeedLevel(), 0);
    EXPECT_EQ(rig.manager->LevelOrMissing(UpgradeKind::Speed), -1);
    EXPECT_EQ(rig.manager->transform().childCount(), 0); // reading levels makes nothing

    VHX_VehicleUpgrade_Speed& speed = rig.manager->Speed();
    // Compares addresses: the second call has to return the same component and not make another.
    EXPECT_EQ(&rig.manager->Speed(), &speed);
    ASSERT_EQ(rig.manager->transform().childCount(), 1);
    const engine::Transform& child = *rig.manager->transform().GetChild(0);
    EXPECT_EQ(child.gameObject().name(), "Speed");
    EXPECT_EQ(child.localPosition(), engine::Vector3{});
    EXPECT_EQ(rig.manager->LevelOrMissing(UpgradeKind::Speed), 0);

    // The other kinds stay missing, and their received levels do nothing.
    EXPECT_FALSE(rig.manager->UpgradeBrakeWithoutSave(3));
    // Level 3 is in range but there is no brake upgrade to hold it, and a received level does not
    // create one. A level in the loadout does, when Initialize runs.
    EXPECT_EQ(rig.manager->LevelOrMissing(UpgradeKind::Brake), -1);
}

TEST_F(UpgradeManagerTest, ChargingHappensOnlyForAnUpgradeThatIsMade) {
    Rig rig = MakeRig();
    rig.manager->Initialize();
    int charged = 0;
    // Stands for a payment: the manager calls it once for an upgrade it is able to make and goes
    // on only if it returns true.
    auto pay = [&] {
        ++charged;
        return true;
    };
    auto refuse = [] { return false; };

    // A refused payment leaves both the level and the save count as they were.
    EXPECT_FALSE(rig.manager->Upgrade(UpgradeKind::Handling, refuse)); // could not pay
    EXPECT_EQ(rig.manager->HandlingLevel(), 0);
    EXPECT_EQ(rig.hub->saves, 0);

    for (int i = 0; i < 5; ++i) EXPECT_TRUE(rig.manager->Upgrade(UpgradeKind::Handling, pay));
    EXPECT_EQ(charged, 5);
    // The limit is checked before the payment, so at level 5 the callback is not called and the
    // count stays at 5.
    EXPECT_FALSE(rig.manager->Upgrade(UpgradeKind::Handling, pay)); // level 5: not charged
    EXPECT_EQ(charged, 5);
    EXPECT_EQ(rig.hub->saves, 5);
}

} // namespace
