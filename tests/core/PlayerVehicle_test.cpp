/*
 * Puts a scoring car through scripted slides and checks its points, coins, distance, banking and
 * network state. The fixture installs a fake network client and gives the car its readings before
 * activating it. Drive then sets slip, speed and control and steps whole frames, while an event
 * subscription collects each bank with its match player. Points need a connected client and a
 * slide that lasts; a straight run afterwards banks them, and losing control discards them.
 */
#include "core/PlayerVehicle.h"

#include "platform/engine/Engine.h"
#include "platform/net/Network.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/core/AssetFolder.h"
#include "tests/core/GameplayTestKit.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::Vector3;
using gameplay_testing::ScriptedClient;
using gameplay_testing::ScriptedReadings;

// The step Drive uses to turn seconds into frames, so it has to match the length of a frame run by
// Frames.
constexpr float kFrame = 1.0f / 60.0f;

// A match player as the room presentation will have it.
class FakeMatchPlayer final : public engine::Script, public PlayerVehicle::MatchPlayerLink {
public:
    int coins = 0, driftingCoins = 0;
    int Coins() const override { return coins; }
    void SetCoins(int value) override { coins = value; }
    int DriftingCoins() const override { return driftingCoins; }
    void SetDriftingCoins(int value) override { driftingCoins = value; }
};

// The older scorer on a car with scripted readings, with a client that is connected (it scores only
// then) unless a test says otherwise. No gameplay manager: this scorer does not ask for one.
class PlayerVehicleTest : public testing_support::EngineTest {
protected:
    PlayerVehicleTest() {
        assets.Write("SK_Settings", "{}");
        // The network takes ownership of the client; the raw pointer is kept so tests can change
        // the connection later.
        auto c = std::make_unique<ScriptedClient>();
        client = c.get();
        client->connected = client->ready = true;
        net::Network::Use(std::move(c));
        auto& object = engine->CreateObject("Car");
        // The car stays inactive until its readings are set, so activation never runs without
        // them.
        object.SetActive(false);
        vehicle = &object.AddComponent<PlayerVehicle>();
        vehicle->SetCarReadings(readings);
        object.SetActive(true);
        // The handler captures the fixture, so it has to be unsubscribed before the fixture is
        // destroyed.
        _banked = PlayerVehicle::OnDriftScoreAchievedEvent.Subscribe([this](engine::Component* m) { banks.push_back(m); });
    }
    ~PlayerVehicleTest() override {
        PlayerVehicle::OnDriftScoreAchievedEvent.Unsubscribe(_banked);
        // The engine goes first, so the car and its collider are destroyed while the physics world
        // and the network client still exist.
        engine.reset();
        world.reset();
        net::Network::Use(nullptr);
    }
    // Holds one set of readings for the given time. The position moves only by metresPerSecond;
    // kmh is just the speed the readings report, so a car can score without moving.
    void Drive(float seconds, float slip, float kmh, bool canControl = true, float metresPerSecond = 0.0f) {
        readings->Slide(slip, kmh);
        readings->canControl = canControl;
        // Rounding keeps the frame count exact: 1.5 s gives 90 frames and kFrame gives 1, where
        // cutting off the fraction could lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            auto& t = vehicle->transform();
            t.SetPosition(t.position() + Vector3{0.0f, 0.0f, metresPerSecond * kFrame});
            Frames(1);
        }
    }

    core_testing::AssetFolder assets;
    std::unique_ptr<physics::PhysicsWorld> world = std::make_unique<physics::PhysicsWorld>();
    std::shared_ptr<ScriptedReadings> readings = std::make_shared<ScriptedReadings>();
    ScriptedClient* client = nullptr;
    PlayerVehicle* vehicle = nullptr;
    std::vector<engine::Component*> banks;

private:
    int _banked = 0;
};

TEST_F(PlayerVehicleTest, ScoresOnlyWhileConnected) {
    client->connected = false;
    Drive(1.5f, 0.5f, 40.0f);
    EXPECT_EQ(vehicle->currentDriftPoints(), 0.0f);
    EXPECT_FALSE(vehicle->isDriftingNow());
    client->connected = true;
    Drive(1.5f, 0.5f, 40.0f);
    // The 1.5 s driven while offline adds nothing. The figures fit a slide that scores only after
    // its first second: the remaining 0.5 s at 10 coins a second gives 5 coins.
    EXPECT_NEAR(vehicle->currentDriftPoints(), 101.0f, 3.0f);
    EXPECT_NEAR(vehicle->currentDriftCoins(), 5.0f, 0.2f);
}

TEST_F(PlayerVehicleTest, ItsCoinRateGrowsWithTheMultiplier) {
    // 50 coins over the first 5 s at x1, then 20 a second at x2 (the newer scorer gives 5).
    Drive(7.0f, 0.5f, 40.0f);
    // Of the 7 s, about 1 s passes before scoring starts, 5 s at 10 coins a second give 50, and
    // the last second at x2 gives 20, which makes 70.
    EXPECT_EQ(vehicle->currentDriftMultiplier(), 2);
    EXPECT_NEAR(vehicle->currentDriftCoins(), 70.0f, 1.0f);
}

TEST_F(PlayerVehicleTest, LosingControlAlsoClearsTheDriftDistance) {
    Drive(1.5f, 0.5f, 40.0f, true, 10.0f);
    // 10 m/s for 1.5 s is 15 m, so distance counts from the start of the slide, including the
    // second that scores no points.
    EXPECT_NEAR(vehicle->totalDriftDistance(), 15.0f, 0.2f);
    // One frame without control is enough to clear the drift, and nothing is banked.
    Drive(kFrame, 0.5f, 40.0f, false);
    EXPECT_EQ(vehicle->totalDriftDistance(), 0.0f);
    EXPECT_EQ(vehicle->currentDriftPoints(), 0.0f);
    EXPECT_TRUE(banks.empty());
}

TEST_F(PlayerVehicleTest, BankingReportsTheLinkedMatchPlayer) {
    Drive(1.5f, 0.5f, 40.0f);
    // A second without slip ends the slide and banks it once.
    Drive(1.0f, 0.0f, 40.0f);
    ASSERT_EQ(banks.size(), 1u);
    // With no match player linked the event is still raised, carrying null.
    EXPECT_EQ(banks[0], nullptr);
    EXPECT_GT(vehicle->totalDriftPoints(), 0.0f);

    auto& match = engine->CreateObject("MatchPlayer").AddComponent<FakeMatchPlayer>();
    vehicle->AssignMatchPlayer(&match);
    Drive(1.5f, 0.5f, 40.0f);
    Drive(1.0f, 0.0f, 40.0f);
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1], &match);
}

TEST_F(PlayerVehicleTest, UpdateCoinsAddsToTheLinkedMatchPlayerOnly) {
    vehicle->UpdateCoins(5);  // nothing linked: nothing happens
    auto& match = engine->CreateObject("MatchPlayer").AddComponent<FakeMatchPlayer>();
    vehicle->AssignMatchPlayer(&match);
    vehicle->UpdateCoins(5);
    vehicle->UpdateCoins(7);
    EXPECT_EQ(match.coins, 12);
    EXPECT_EQ(match.driftingCoins, 0);
}

TEST_F(PlayerVehicleTest, AlwaysHasADriftAssister) {
    // The fixture adds no such child, so the vehicle has to make it itself.
    engine::Transform* assister = vehicle->transform().Find("Drift Assister");
    ASSERT_NE(assister, nullptr);
    EXPECT_NE(assister->gameObject().GetComponent<physics::BoxCollider>(), nullptr);
}

TEST_F(PlayerVehicleTest, TheNicknameComesOnlyFromTheStream) {
    auto out = net::StateStream::ForWriting();
    vehicle->OnSerializeView(out, {});
    // The count is asserted first because the next line reads the first value. The name is written
    // as null until one has arrived by stream.
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_EQ(net::TypeOf(out.Values()[0]), net::ValueType::Null);

    auto in = net::StateStream::ForReading({net::Value(std::string("Layla")), net::Value(10.0f), net::Value(20.0f)});
    vehicle->OnSerializeView(in, {});
    EXPECT_EQ(vehicle->playerNickname(), "Layla");
    // One NaN rejects the whole update: the valid name "X" before it is not taken over either.
    auto bad = net::StateStream::ForReading({net::Value(std::string("X")), net::Value(NAN), net::Value(1.0f)});
    vehicle->OnSerializeView(bad, {});
    EXPECT_EQ(vehicle->playerNickname(), "Layla");
}

} // namespace
