/*
 * Checks fuel at two levels: a controller that turns a tank's level into warnings and events, and
 * a station that refills the car inside its trigger and shows that car's messages. FuelTest sets
 * the level directly and steps a frame for the controller to notice, collecting the events in
 * order. FuelStationTest builds two complete cars, moves one into the station and lets time pass.
 * Both create their objects with activation suspended, so that hooks run on a finished hierarchy.
 */
#include "core/CarMiscDemoManager.h"
#include "core/VehicleFuelController.h"

#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/InRoomClient.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_FuelTank.h"

#include <string>
#include <vector>

namespace {

using Orvanta::FuelTankWarningType;
using Orvanta::VehicleFuelController;

// A 60-unit tank under a controller that writes down every event it raises.
class FuelTest : public testing_support::EngineTest {
protected:
    FuelTest() {
        engine->SuspendActivation();
        auto& car = engine->CreateObject("Car");
        tank = &engine::GameObject::Create("Fuel Tank", &car.transform()).AddComponent<VHX_FuelTank>();
        fuel = &car.AddComponent<VehicleFuelController>();
        engine->ResumeActivation();
        // Subscribed before the first frame, so a stray event raised in it would be recorded and
        // fail the test that expects none from a full tank.
        fuel->OnFuelTankEmptyEvent.Subscribe([this] { events.push_back("empty"); });
        fuel->OnFuelTankReFilledEvent.Subscribe([this] { events.push_back("refilled"); });
        fuel->OnFuelTankWarningEvent.Subscribe(
            [this](FuelTankWarningType t) { events.push_back(std::string(Orvanta::FuelTankWarningName(t))); });
        Frames(1);
    }
    VHX_FuelTank* tank = nullptr;
    VehicleFuelController* fuel = nullptr;
    std::vector<std::string> events;
};

TEST_F(FuelTest, ATankRunDryAndRefilledRaisesEachTransitionOnce) {
    EXPECT_EQ(fuel->fuelFullCapacity(), 60.0f);
    EXPECT_TRUE(events.empty()) << "full, as it started";
    // 0.5 is exact in binary, so the loop lands on 30 and on 0 without drift, in 121 frames.
    for (float f = 60.0f; f >= 0.0f; f -= 0.5f) {
        tank->fuelTankCapacity = f;
        Frames(1);
    }
    tank->fuelTankCapacity = 0.0f;
    Frames(3);
    // The first warning comes at 59.5, the second at 30.0, and at 0 the empty event comes ahead of
    // its warning. The extra frames at 0 must add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"TankIsHalfFull", "TankIsAboutToBeEmpty", "empty", "TankIsEmpty"}));
    EXPECT_TRUE(fuel->isFuelTankEmpty());

    events.clear();
    // The station's refill: 30 units a second of physics steps.
    while (!fuel->isFuelTankFull()) {
        fuel->Refill(30.0f);
        Frames(1);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"refilled", "TankIsAboutToBeEmpty", "TankIsHalfFull", "TankIsFull"}));
    // The loop ends as soon as the tank counts as full, which it does slightly below 60, so an
    // exact 60 cannot be expected.
    EXPECT_GE(tank->fuelTankCapacity, 60.0f - VehicleFuelController::FuelThreshold);
}

TEST_F(FuelTest, WarningLevelsFollowTheThresholds) {
    struct Case {
        float fuel;
        FuelTankWarningType warning;
    };
    // Neighbouring values straddle each limit: 59.96 and 59.9, 30.05 and 30.0, 0.06 and 0.05.
    // Exactly half already belongs to the lower level, and 0.05 already counts as empty.
    const std::vector<Case> cases = {
        {60.0f, FuelTankWarningType::TankIsFull},          {59.96f, FuelTankWarningType::TankIsFull},
        {59.9f, FuelTankWarningType::TankIsHalfFull},      {30.05f, FuelTankWarningType::TankIsHalfFull},
        {30.0f, FuelTankWarningType::TankIsAboutToBeEmpty}, {0.06f, FuelTankWarningType::TankIsAboutToBeEmpty},
        {0.05f, FuelTankWarningType::TankIsEmpty},         {0.0f, FuelTankWarningType::TankIsEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuel);
        tank->fuelTankCapacity = c.fuel;
        Frames(1);
        EXPECT_EQ(fuel->lastWarningType(), c.warning);
    }
}

TEST_F(FuelTest, ATankWithinATwentiethOfFullIsFullAndRefillDoesNothing) {
    tank->fuelTankCapacity = 59.97f;
    Frames(1);
    // At this rate even one short step would add whole units, so an unchanged level shows that the
    // call was ignored.
    fuel->Refill(1000.0f);
    EXPECT_FLOAT_EQ(tank->fuelTankCapacity, 59.97f);
    EXPECT_TRUE(events.empty());
}

// Two cars with half-full tanks beside a station; one of them is driven into it.
class FuelStationTest : public testing_support::EngineTest {
protected:
    struct Car {
        carkit::CarController* controller = nullptr;
        VHX_FuelTank* tank = nullptr;
    };
    FuelStationTest() {
        physics::PhysicsWorld::Get();
        engine->SuspendActivation();
        // Twenty units to either side keeps both cars clear of the station at the origin until
        // DriveIn moves one.
        mine = MakeCar("Mine", {-20.0f, 0.0f, 0.0f});
        theirs = MakeCar("Theirs", {20.0f, 0.0f, 0.0f});
        auto& station = engine->CreateObject("Fuel Station");
        station.AddComponent<physics::BoxCollider>(engine::Vector3::zero(), engine::Vector3{8, 4, 8}).SetIsTrigger(true);
        pump = &station.AddComponent<Orvanta::CarMiscDemoManager>();
        pump->refillSpeed = 10.0f;
        info = &engine->CreateObject("FuelInfo").AddComponent<ui::Text>("");
        pump->_fuelTankInfoText = info;
        engine->ResumeActivation();
        Frames(1);
        // Lowered only after a first frame, so the controllers start with the tanks as built; the
        // frame that follows lets them take in the half level.
        for (Car* car : {&mine, &theirs}) car->tank->fuelTankCapacity = 30.0f;
        Frames(1);
    }
    // The network client is shared state; removing it keeps one test's room from reaching the
    // next.
    ~FuelStationTest() override { net::Network::Use(nullptr); }
    Car MakeCar(const std::string& name, engine::Vector3 at) {
        auto& root = engine->CreateObject(name);
        root.transform().SetPosition(at);
        Car car;
        car.controller = &carkit::CarBuilder::Build(root, {});
        // There is no ground in this scene, so with gravity the cars would fall away from the
        // station.
        car.controller->GetComponent<physics::Rigidbody>()->SetUseGravity(false);
        engine::GameObject::Create("Damage", &root.transform()).AddComponent<VHX_Damage>();
        auto& addons = engine::GameObject::Create("Addons", &root.transform());
        addons.AddComponent<carkit::VehicleAddons>();
        car.tank = &engine::GameObject::Create("Fuel Tank", &addons.transform()).AddComponent<VHX_FuelTank>();
        root.AddComponent<VehicleFuelController>();
        return car;
    }
    void DriveIn(Car& car) {
        // Body and transform are moved together so that physics and scene agree on the position at
        // once.
        car.controller->GetComponent<physics::Rigidbody>()->SetPosition({0.0f, 0.0f, 0.0f});
        car.controller->transform().SetPosition({0.0f, 0.0f, 0.0f});
    }
    Car mine, theirs;
    Orvanta::CarMiscDemoManager* pump = nullptr;
    ui::Text* info = nullptr;
};

TEST_F(FuelStationTest, TheCarInTheStationIsRefilledAndItsMessagesShown) {
    DriveIn(mine);
    Seconds(1.0f);
    // One second at 10 units a second takes 30 to about 40; asking for 35 leaves room for the
    // frames before contact and for what the engine burns.
    EXPECT_GT(mine.tank->fuelTankCapacity, 35.0f);
    EXPECT_LE(theirs.tank->fuelTankCapacity, 30.0f) << "its idling engine burns a little, nothing fills it";
    // The missing 30 units need three seconds, so five in total leave a margin.
    Seconds(4.0f);
    EXPECT_GE(mine.tank->fuelTankCapacity, 59.95f);
    EXPECT_EQ(info->text(), "TankIsFull");
    EXPECT_EQ(info->color(), Orvanta::CarMiscDemoManager::kWarningColor);
}

TEST_F(FuelStationTest, AnotherPlayersCarFillsNobodysTank) {
    net::Network::Use(std::make_unique<testing_support::InRoomClient>());
    // Being in a room with a view owned by actor 4 is what marks this car as another player's. Two
    // seconds of filling would otherwise lift its tank to about 50.
    theirs.controller->gameObject().AddComponent<net::NetworkView>().SetOwnerActor(4);
    DriveIn(theirs);
    Seconds(2.0f);
    EXPECT_LE(theirs.tank->fuelTankCapacity, 30.0f);
    EXPECT_LE(mine.tank->fuelTankCapacity, 30.0f);
}

TEST_F(FuelStationTest, ItFollowsTheFuelOfTheCarItLastFilledAfterItDrivesOff) {
    DriveIn(mine);
    // Time enough for the station to take up the car. The tank is run dry only after the car has
    // left the trigger, so the message must come through the car the station remembers.
    Frames(2);
    mine.controller->GetComponent<physics::Rigidbody>()->SetPosition({-20.0f, 0.0f, 0.0f});
    mine.controller->transform().SetPosition({-20.0f, 0.0f, 0.0f});
    mine.tank->fuelTankCapacity = 0.0f;
    Frames(2);
    EXPECT_EQ(info->text(), "TankIsEmpty");
    EXPECT_EQ(info->color(), Orvanta::CarMiscDemoManager::kWarningColor);
}

} // namespace
