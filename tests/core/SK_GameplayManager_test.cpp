/*
 * Plays the gameplay scene from load to race end on a stepped clock and checks what the manager
 * spawns, credits, uploads and announces. The fixture registers the scene and a car template,
 * replaces the upload and voice calls and records events in order; Start loads the scene and steps
 * until the race runs. A drift is pending on the car until a frame banks it into the profile and
 * into a sum owed to the leaderboard; pausing, resuming or finishing uploads the whole part of
 * that sum. The last fixture sends those uploads to a local web service instead.
 */
#include "core/SK_GameplayManager.h"

#include "core/SK_API.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_Numbers.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_UICanvasManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/json/Json.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/AddressLoader.h"
#include "platform/services/AdsClient.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"
#include "shell/AddressablesManager.h"
#include "shell/LeaderboardData.h"
#include "shell/WebServiceClient.h"
#include "tests/core/AssetFolder.h"
#include "tests/core/GameplayTestKit.h"
#include "tests/shell/ShellTest.h"

#include "apps/dunesprint-web/WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using gameplay_testing::ScriptedClient;

// The catalogue entry, the registered template and the online spawn all use this path, so the
// three must stay the same.
constexpr const char* kCarPath = "Player Cars/Test Car";
const Vector3 kSpawn0{10.0f, 0.0f, 20.0f};
const Vector3 kSpawn1{-10.0f, 0.0f, 20.0f};

// The gameplay scene (build index 2) as the game builds it: ground, two spawn points, the HUD, a
// leaderboard button and the manager on an object with a network view; one catalogue car. Uploads go
// to a stand-in the test finishes by hand and the voice client is counted.
class GameplaySceneTest : public shell_tests::ShellTest {
protected:
    GameplaySceneTest() {
        WriteSettings("{}");
        assets.Write("SK_PlayerCars", std::string(R"({"playerCars":[{"car":")") + kCarPath + R"(","price":0}]})");
        engine::Random::Seed(3);
        physics::Layers::IgnoreLayerCollision(physics::Layers::AddLayer("SK_DriftAssister"), 0);
        // The template carries a network view for both modes: an offline spawn is expected to
        // remove it, while the online quit test needs it to set the car's owner.
        engine->RegisterTemplate(kCarPath, [](engine::GameObject& root) {
            root.SetTag("Player");
            carkit::CarBuilder::Build(root);
            root.AddComponent<net::NetworkView>();
            root.AddComponent<SK_PlayerManager>();
            engine::GameObject::Create("Lights", &root.transform()).AddComponent<carkit::VehicleLights>();
        });
        // BuildScene runs at each load, not here, so withSpawnPoints and isNight count as they
        // stand at that moment; a test has to set them before it calls Start.
        engine->RegisterScene(2, "GameScene", [this](engine::Scene&) { BuildScene(); });
        engine->CreateObject("AddressablesManager").AddComponent<Orvanta::AddressablesManager>();

        SK_GameplayManager::seams.uploadPoints = [this](int points, std::function<void(bool)> done) {
            return uploads.Upload(points, std::move(done));
        };
        SK_GameplayManager::seams.disconnectVoice = [this] { ++voiceDisconnects; };
        // The events and the seams are static and outlive this object, and their lambdas capture
        // it. Each subscription made here therefore needs its match in the destructor, or the next
        // test would call into a destroyed fixture.
        _spawned = SK_GameplayManager::OnPlayerSpawned.Subscribe([this](SK_PlayerManager&) { order.push_back("spawned"); });
        _started = SK_GameplayManager::OnRaceStarted.Subscribe([this] { order.push_back("started"); });
        _paused = SK_GameplayManager::OnRacePaused.Subscribe([this](bool p) { order.push_back(p ? "paused" : "resumed"); });
        _finished = SK_GameplayManager::OnRaceFinished.Subscribe([this](SK_PlayerManager&) { order.push_back("finished"); });
    }
    ~GameplaySceneTest() override {
        SK_GameplayManager::OnPlayerSpawned.Unsubscribe(_spawned);
        SK_GameplayManager::OnRaceStarted.Unsubscribe(_started);
        SK_GameplayManager::OnRacePaused.Unsubscribe(_paused);
        SK_GameplayManager::OnRaceFinished.Unsubscribe(_finished);
        SK_GameplayManager::seams = {};
        // Reset by hand, engine first, so that the scene's objects go while the physics world
        // still exists. Left to the language, world would go first, since members of this class
        // are destroyed before the engine held by a base.
        engine.reset();
        world.reset();
        physics::Layers::Reset();
        net::Network::Use(nullptr);
        audio::AudioListener::SetVolume(1.0f);
    }

    // Drops the settings already loaded before writing, so a test can replace the constructor's
    // empty ones. It has to do so before it loads the scene, which applies them.
    void WriteSettings(const std::string& json) {
        json::SettingsAssets::Clear();
        assets.Write("SK_Settings", json);
    }
    void BuildScene() {
        auto& ground = engine::GameObject::Create("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{100.0f, 1.0f, 100.0f});
        auto& spawn0 = engine::GameObject::Create("SpawnPoint 0");
        spawn0.transform().SetPositionAndRotation(kSpawn0, Quaternion::Euler({0.0f, 90.0f, 0.0f}));
        auto& spawn1 = engine::GameObject::Create("SpawnPoint 1");
        spawn1.transform().SetPosition(kSpawn1);
        core::BuildGameplayHud();
        auto& leaderboard = engine::GameObject::Create("LeaderboardButton");

        auto& object = engine::GameObject::Create("GameplayManager");
        object.AddComponent<net::NetworkView>();
        auto& m = object.AddComponent<SK_GameplayManager>();
        if (withSpawnPoints) m.spawnPoints = {&spawn0.transform(), &spawn1.transform()};
        m.isNight = isNight;
        m._leaderboardButton = &leaderboard;
    }
    // The network takes ownership of the client, so the reference is taken before the move and
    // holds until the next call to Use. A connected client also counts as ready.
    ScriptedClient& UseScriptedClient(bool connected, bool inRoom) {
        auto client = std::make_unique<ScriptedClient>();
        ScriptedClient& ref = *client;
        ref.connected = ref.ready = connected;
        ref.inRoom = inRoom;
        net::Network::Use(std::move(client));
        return ref;
    }
    // Loads the scene and steps until the race has started (at most `seconds`).
    SK_GameplayManager& Start(float seconds = 3.0f) {
        engine->LoadScene(2);
        Frames(1);
        SK_GameplayManager* m = SK_GameplayManager::Instance();
        EXPECT_NE(m, nullptr);
        // Stops at the first frame in which the race runs, so tests go on from a known point. The
        // default limit of 3 s is 180 frames; the start takes about 1 s at normal speed.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !m->raceStarted; ++i) Frames(1);
        EXPECT_TRUE(m->raceStarted);
        return *m;
    }
    // A drift of the local car ends with these pending values (it banks in the next frame).
    void Bank(SK_GameplayManager& m, float points, float coins = 0.0f) {
        // Needs a local car, so it cannot be used in the tests that run without one.
        m.currentPlayerCar->currentDriftPoints = points;
        m.currentPlayerCar->currentDriftCoins = coins;
        Frames(1);
    }
    // A null reference reads as inactive here and as hidden in the helper below, so false can also
    // mean that the object is gone.
    static bool ActiveSelf(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    template <typename T>
    static bool ShownButton(const engine::Ref<T>& b) { return b && b->gameObject().activeSelf(); }

    core_testing::AssetFolder assets;
    std::unique_ptr<physics::PhysicsWorld> world = std::make_unique<physics::PhysicsWorld>();
    gameplay_testing::ManualUploads uploads;
    int voiceDisconnects = 0;
    bool withSpawnPoints = true;
    bool isNight = false;
    std::vector<std::string> order;

private:
    int _spawned = 0, _started = 0, _paused = 0, _finished = 0;
};

// ---------------------------------------------------------------- the start

TEST_F(GameplaySceneTest, OfflineStartSequenceOnTheSteppedClock) {
    // The values set before the load differ from a plain start on purpose: half speed and a volume
    // of 0.4 show that the stored choices are applied, and the paused listener shows that the
    // start lifts the pause.
    WriteSettings(R"({"timeScale":0.5})");
    prefs::Prefs::SetFloat("MasterVolume", 0.4f);
    audio::AudioListener::SetPause(true);
    engine->LoadScene(2);
    Frames(1);  // built
    SK_GameplayManager* m = SK_GameplayManager::Instance();
    ASSERT_NE(m, nullptr);
    // The timer is -1 until the manager has set itself up and 0 right after, which tells a built
    // manager from a started one.
    EXPECT_EQ(m->currentTimer, -1.0f);

    Frames(1);  // started; set up at the end of this frame
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(audio::AudioListener::pause());
    EXPECT_FLOAT_EQ(audio::AudioListener::volume(), 0.4f);
    EXPECT_TRUE(m->offlineMode);
    EXPECT_EQ(m->gameType, SK_GameplayManager::GameType::FreeRide);
    EXPECT_EQ(m->currentTimer, 0.0f);

    // One second of game time at half speed: two seconds of frames.
    Frames(118);
    // At half speed the one-second wait is 120 frames. There must be no car after 118 of them, and
    // the loop then allows four more. A wait in real time would be over after 60 frames and fail
    // here.
    EXPECT_FALSE(m->currentPlayerCar);
    EXPECT_FALSE(m->raceStarted);
    for (int i = 0; i < 4 && !m->raceStarted; ++i) Frames(1);
    ASSERT_TRUE(m->raceStarted);
    ASSERT_TRUE(m->currentPlayerCar);
    SK_PlayerManager& car = *m->currentPlayerCar;
    EXPECT_LT(std::abs(car.transform().position().x - kSpawn0.x), 0.05f);
    EXPECT_LT(std::abs(car.transform().position().z - kSpawn0.z), 0.05f);
    EXPECT_NEAR(car.transform().eulerAngles().y, 90.0f, 0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"spawned", "started"}));
    EXPECT_EQ(carkit::VehicleSceneManager::Instance()->activePlayerVehicle(), car.CarController());
    EXPECT_TRUE(car.CarController()->canControl);
    EXPECT_TRUE(car.CarController()->engineRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Spawning player"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Race Started"));

    auto& ads = services::AdsClient::Default();
    EXPECT_TRUE(ads.bannerVisible());
    EXPECT_EQ(ads.bannerPosition(), services::AdPosition::Top);
    // One hide is counted although the banner is visible, so it was hidden before it was last
    // shown.
    EXPECT_EQ(ads.bannerHides(), 1);

    EXPECT_FALSE(ActiveSelf(m->_leaderboardButton));
    SK_UICanvasManager* hud = SK_UICanvasManager::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(ShownButton(hud->_enterVehicleButton));
    EXPECT_FALSE(ShownButton(hud->_exitVehicleButton));

    Frames(1);  // the offline car's network view goes at the end of the spawn frame
    EXPECT_EQ(car.GetComponent<net::NetworkView>(), nullptr);
    const float timer = m->currentTimer;
    // 60 frames are one real second, which at half speed adds 0.5 s to the race timer.
    Frames(60);
    EXPECT_NEAR(m->currentTimer - timer, 0.5f, 1e-3f);
}

TEST_F(GameplaySceneTest, AbsentOnlineChoiceWaitsOneFrameAndRunsOffline) {
    // The key must be absent and not merely false, since the missing choice is the case under
    // test.
    ASSERT_FALSE(prefs::Prefs::HasKey("Multiplayer"));
    SK_GameplayManager& m = Start();
    EXPECT_TRUE(m.offlineMode);
    EXPECT_TRUE(m.currentPlayerCar);
}

TEST_F(GameplaySceneTest, AFailedOnlineCheckReturnsToTheMenuAndNeverSpawns) {
    struct Case {
        const char* name;
        bool connected, inRoom;
        const char* error;
    };
    const Case cases[] = {
        {"not connected", false, false, "Not connected to the server! Returning back to the lobby..."},
        {"connected but not in a room", true, false, "Not in a room! Returning back to the lobby..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SK_API::SetMultiplayer(true);
        UseScriptedClient(c.connected, c.inRoom);
        int onlineSpawns = 0;
        SK_GameplayManager::seams.spawnPlayerOnline = [&](SK_GameplayManager&) { ++onlineSpawns; };
        voiceDisconnects = 0;
        // The loader is shared and keeps counting from one row to the next, so the check is on the
        // difference; voiceDisconnects and the log are cleared for each row instead.
        const int loadsBefore = services::AddressLoader::Default().loadsStarted();
        log.Clear();
        engine->LoadScene(2);
        Frames(2);
        SK_GameplayManager* m = SK_GameplayManager::Instance();
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->offlineMode);
        // The failure does not act at once: the manager is still enabled after about half a
        // second. By about 3 s it must have logged the error, disconnected voice, started a single
        // address load and disabled itself.
        Seconds(0.45f);
        EXPECT_TRUE(m->enabled());
        Seconds(2.5f);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << log.Dump();
        EXPECT_EQ(services::AddressLoader::Default().loadsStarted(), loadsBefore + 1);
        EXPECT_EQ(voiceDisconnects, 1);
        EXPECT_FALSE(m->enabled());
        EXPECT_EQ(onlineSpawns, 0);
        EXPECT_FALSE(m->raceStarted);
        EXPECT_FALSE(log.Contains("Race Started"));
    }
}

// The hook here makes no car and the race starts all the same, so the online start must not rely
// on currentPlayerCar being set.
TEST_F(GameplaySceneTest, APassedOnlineCheckSpawnsOnlineAndShowsTheVehicleButtons) {
    SK_API::SetMultiplayer(true);
    UseScriptedClient(true, true);
    int onlineSpawns = 0;
    SK_GameplayManager::seams.spawnPlayerOnline = [&](SK_GameplayManager&) { ++onlineSpawns; };
    SK_GameplayManager& m = Start();
    Seconds(1.0f);
    EXPECT_EQ(onlineSpawns, 1);
    EXPECT_TRUE(m.enabled());
    EXPECT_FALSE(m.currentPlayerCar);  // the online part makes it
    SK_UICanvasManager* hud = SK_UICanvasManager::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(ShownButton(hud->_enterVehicleButton));
    EXPECT_TRUE(ShownButton(hud->_exitVehicleButton));
}

TEST_F(GameplaySceneTest, WithoutSpawnPointsTheRaceRunsWithoutACar) {
    withSpawnPoints = false;
    SK_GameplayManager& m = Start();
    EXPECT_FALSE(m.currentPlayerCar);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no spawn point")) << log.Dump();
    EXPECT_EQ(order, (std::vector<std::string>{"started"})) << "no car, so none announced";
    const float timer = m.currentTimer;
    Frames(30);
    EXPECT_NEAR(m.currentTimer - timer, 0.5f, 1e-3f);
    const int coins = SK_API::GetCoins();
    // With a car, finishing credits its pending drift and announces the result. Without one, both
    // calls must still flip their flags, and the pause is still reported, but there is nothing to
    // credit or upload.
    m.Pause();
    EXPECT_TRUE(m.paused);
    m.FinishRace();
    EXPECT_FALSE(m.raceStarted);
    Frames(2);
    EXPECT_EQ(SK_API::GetCoins(), coins);
    EXPECT_TRUE(uploads.calls.empty()) << "nothing banked, nothing owed";
    EXPECT_EQ(order, (std::vector<std::string>{"started", "paused"})) << "no car, no race-end totals";
}

// ---------------------------------------------------------------- banking and the leaderboard

TEST_F(GameplaySceneTest, LeaderboardAccountingTable) {
    struct Step {
        enum Kind { BankPoints, Pause, Succeed, Fail } kind;
        float value = 0.0f;  // points to bank, or the upload to finish
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> sent;
        float sum;
        bool inFlight;
    };
    using S = Step;
    // The sum falls only when an upload succeeds, by the whole points it sent. In the third row
    // 100 go out, the second Pause is queued and 30 more are banked; success takes 130 down to 30,
    // and the queued trigger sends those at once. The sum stays at 30 because that upload is still
    // open. In the second row no trigger is queued, so the 50 wait for the next Pause.
    const std::vector<Case> cases = {
        {"the whole points are sent, the fraction stays",
         {{S::BankPoints, 150.7f}, {S::Pause}, {S::Succeed, 0}}, {150}, 0.7f, false},
        {"a drift banked during the upload stays for the next one",
         {{S::BankPoints, 100.0f}, {S::Pause}, {S::BankPoints, 50.0f}, {S::Succeed, 0}, {S::Pause}, {S::Succeed, 1}},
         {100, 50}, 0.0f, false},
        {"pause and resume during an upload: one request, the remainder after it",
         {{S::BankPoints, 100.0f}, {S::Pause}, {S::Pause}, {S::BankPoints, 30.0f}, {S::Succeed, 0}},
         {100, 30}, 30.0f, true},
        {"a queued trigger with nothing left sends nothing",
         {{S::BankPoints, 100.0f}, {S::Pause}, {S::Pause}, {S::Succeed, 0}}, {100}, 0.0f, false},
        {"a failure keeps the sum for the next trigger",
         {{S::BankPoints, 80.0f}, {S::Pause}, {S::Fail, 0}, {S::Pause}}, {80, 80}, 80.0f, true},
        {"nothing owed, nothing sent", {{S::Pause}, {S::Pause}, {S::BankPoints, 0.4f}, {S::Pause}}, {}, 0.4f, false},
        {"a failure with a queued trigger sends the sum again at once",
         {{S::BankPoints, 80.0f}, {S::Pause}, {S::Pause}, {S::Fail, 0}}, {80, 80}, 80.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the upload indexes in the steps start at 0 again. Start loads the scene
        // anew, and with it comes a manager that owes nothing.
        uploads.calls.clear();
        SK_GameplayManager& m = Start();
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case S::BankPoints: Bank(m, step.value); break;
            // A toggle: every second call resumes the race, and resuming triggers an upload just
            // as pausing does.
            case S::Pause: m.Pause(); break;
            case S::Succeed: uploads.Finish(static_cast<std::size_t>(step.value), true); break;
            case S::Fail: uploads.Finish(static_cast<std::size_t>(step.value), false); break;
            }
            Frames(2);
        }
        EXPECT_EQ(uploads.Sent(), c.sent);
        EXPECT_NEAR(m.DrifintPointsForLeaderboard, c.sum, 1e-3f);
        EXPECT_EQ(m.leaderboardUploadInFlight(), c.inFlight);
    }
}

TEST_F(GameplaySceneTest, BankingCreditsTheProfileWithWholeCoinsAndPoints) {
    SK_GameplayManager& m = Start();
    const int coins = SK_API::GetCoins();
    Bank(m, 150.7f, 3.9f);
    // Each bank drops its own fraction: 3.9 and 1.5 coins credit 3 + 1 = 4, although they add up
    // to 5.4. The leaderboard sum keeps the fractions, 150.7 + 20.2 = 170.9.
    Bank(m, 20.2f, 1.5f);
    EXPECT_EQ(SK_API::GetDriftPoints(), 170);
    EXPECT_EQ(SK_API::GetCoins(), coins + 4);
    EXPECT_NEAR(m.DrifintPointsForLeaderboard, 170.9f, 1e-3f);
    EXPECT_FLOAT_EQ(m.currentPlayerCar->totalDriftPoints, 170.9f);
}

TEST_F(GameplaySceneTest, AFloatSumWithinErrorOfAWholeNumberIsCreditedAsIt) {
    // 2.4 s of scoring at 10 coins/s, frame by frame as the scorer adds it.
    float coins = 0.0f;
    for (int frame = 0; frame < 144; ++frame) coins += (1.0f / 60.0f) * 10.0f;
    ASSERT_NE(coins, 24.0f) << "the sum this guards against";
    ASSERT_NEAR(coins, 24.0f, 1e-3f);
    struct Case {
        float value;
        int credited;
    };
    // A value just under a whole number is taken as that number; otherwise the fraction is
    // dropped. 3314.9998 is one float step below 3315, where neighbouring floats lie about 0.00024
    // apart, so it counts as 3315, while 23.9 is a real fraction and gives 23.
    const Case cases[] = {{coins, 24}, {23.99998f, 24}, {3314.9998f, 3315}, {23.9f, 23}, {23.5f, 23},
                          {0.0004f, 0},  {2.0001f, 2},   {-0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SK_Numbers::Credit(c.value), c.credited);
    }
    SK_GameplayManager& m = Start();
    const int before = SK_API::GetCoins();
    Bank(m, 480.0f, coins);
    EXPECT_EQ(SK_API::GetCoins(), before + 24);
}

TEST_F(GameplaySceneTest, TheHudShowsTheCoinsAndPointsTheProfileWasCredited) {
    SK_GameplayManager& m = Start();
    const int coins = SK_API::GetCoins();
    // Fractions that a rounding of the float sums would show one higher than the credits.
    Bank(m, 150.7f, 3.9f);
    Bank(m, 20.6f, 1.6f);
    // The points now sum to 1171.9 and the coins to 6.1, yet the credits are 150 + 20 + 1000 =
    // 1170 and 3 + 1 + 0 = 4. The HUD therefore has to add up whole credits and not the float
    // values.
    Bank(m, 1000.6f, 0.6f);
    const int creditedCoins = SK_API::GetCoins() - coins;
    const int creditedPoints = SK_API::GetDriftPoints();
    EXPECT_EQ(creditedCoins, 4);
    EXPECT_EQ(creditedPoints, 1170);
    SK_UICanvasManager* hud = SK_UICanvasManager::Instance();
    ASSERT_NE(hud, nullptr);
    Frames(1);
    EXPECT_EQ(hud->currentCoins->text(), std::to_string(creditedCoins));
    for (const auto& label : hud->totalPointsText) EXPECT_EQ(label->text(), std::to_string(creditedPoints));
    // The race end adds the pending drift to both alike.
    m.currentPlayerCar->currentDriftPoints = 10.7f;
    m.currentPlayerCar->currentDriftCoins = 0.9f;
    m.FinishRace();
    // The pending 10.7 points add 10, and the 0.9 coins add none, which gives 1180 points and
    // still 4 coins.
    EXPECT_EQ(SK_API::GetDriftPoints(), 1180);
    EXPECT_EQ(SK_API::GetCoins() - coins, 4);
    Seconds(1.0f); // the game-over total slides in and counts up
    for (const auto& label : hud->totalPointsText) EXPECT_EQ(label->text(), "1180");
    for (const auto& label : hud->totalAwardText) EXPECT_EQ(label->text(), "4 $");
}

TEST_F(GameplaySceneTest, AtNightTheSpawnedCarHasItsLowBeamsOn) {
    for (bool night : {true, false}) {
        SCOPED_TRACE(night);
        // Set before Start, because the scene is built with it. The second round, by day, shows
        // that the beams are not simply on for each spawned car.
        isNight = night;
        SK_GameplayManager& m = Start();
        ASSERT_TRUE(m.currentPlayerCar);
        auto* lights = m.currentPlayerCar->CarController()->lights();
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(lights->lowBeamHeadLightsOn, night);
    }
}

TEST_F(GameplaySceneTest, PauseTogglesAndReportsButTimeRunsOn) {
    SK_GameplayManager& m = Start();
    order.clear();
    m.Pause();
    EXPECT_TRUE(m.paused);
    m.Pause();
    EXPECT_FALSE(m.paused);
    EXPECT_EQ(order, (std::vector<std::string>{"paused", "resumed"}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Paused"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Resumed"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    const float timer = m.currentTimer;
    Frames(30);
    EXPECT_NEAR(m.currentTimer - timer, 0.5f, 1e-3f);
}

TEST_F(GameplaySceneTest, FinishRaceCreditsThePendingDriftAndStopsTheCar) {
    SK_GameplayManager& m = Start();
    SK_PlayerManager& car = *m.currentPlayerCar;
    const int coins = SK_API::GetCoins();
    car.currentDriftPoints = 99.9f;
    car.currentDriftCoins = 2.7f;
    // Kept apart from the pending drift: the profile is credited 99 of the 99.9 points, while the
    // upload carries 40, the whole part of this sum alone.
    m.DrifintPointsForLeaderboard = 40.5f;
    order.clear();
    m.FinishRace();
    EXPECT_FALSE(m.raceStarted);
    EXPECT_FALSE(car.canScore);
    EXPECT_FALSE(car.CarController()->canControl);
    EXPECT_EQ(SK_API::GetDriftPoints(), 99);
    EXPECT_EQ(SK_API::GetCoins(), coins + 2);
    EXPECT_EQ(order, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(uploads.Sent(), (std::vector<int>{40}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Race Completed"));
}

TEST_F(GameplaySceneTest, OfflineQuitReturnsByAddressWithoutAnUpload) {
    SK_GameplayManager& m = Start();
    // Leaves 300 points owed to the leaderboard, so that an upload made by the offline quit would
    // show.
    Bank(m, 300.0f);
    const int loads = services::AddressLoader::Default().loadsStarted();
    m.Quit();
    Frames(2);
    EXPECT_TRUE(uploads.calls.empty());
    EXPECT_EQ(services::AddressLoader::Default().loadsStarted(), loads + 1);
    EXPECT_EQ(services::AdsClient::Default().interstitialsShown(), 1);
    EXPECT_FALSE(services::AdsClient::Default().bannerVisible());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Quitting"));
}

TEST_F(GameplaySceneTest, OnlineQuitLeavesTheRoomUploadsThePendingDriftAndTheCallbacksGoHome) {
    SK_API::SetMultiplayer(true);
    ScriptedClient& client = UseScriptedClient(true, true);
    // Makes a real car with a view owned by actor 1 and stores it in the manager, so that Quit
    // finds a local car whose pending drift it can read.
    SK_GameplayManager::seams.spawnPlayerOnline = [](SK_GameplayManager& manager) {
        auto* car = carkit::VehicleSceneManager::SpawnVehicle(kCarPath, kSpawn1, Quaternion::identity(), true, true, true);
        car->GetComponent<net::NetworkView>()->SetOwnerActor(1);  // the local player's
        manager.currentPlayerCar = car->GetComponent<SK_PlayerManager>();
    };
    SK_GameplayManager& m = Start();
    ASSERT_TRUE(m.currentPlayerCar);
    // An online quit sends the car's pending drift, 77 of the 77.7 points, and not this sum. The
    // second Quit confirms it: with no drift pending, nothing is sent.
    m.DrifintPointsForLeaderboard = 500.0f;
    m.currentPlayerCar->currentDriftPoints = 77.7f;
    m.Quit();
    EXPECT_EQ(client.leaveRoomCalls, 1);
    EXPECT_TRUE(client.leftAsInactive);
    EXPECT_EQ(client.disconnectCalls, 1);
    EXPECT_EQ(voiceDisconnects, 1);
    EXPECT_EQ(uploads.Sent(), (std::vector<int>{77}));

    // Each of the two callbacks goes to level 0 by itself without regard to the other, so raising
    // both gives two loads. The disconnect also closes voice again, after Quit has already done
    // so.
    client.RaiseRoomLeft();
    EXPECT_EQ(client.levelsLoaded, (std::vector<int>{0}));
    client.RaiseDisconnected(net::DisconnectCause::ClientRequested);
    EXPECT_EQ(client.levelsLoaded, (std::vector<int>{0, 0}));
    EXPECT_EQ(voiceDisconnects, 2);

    // Nothing pending: nothing is sent.
    uploads.calls.clear();
    m.currentPlayerCar->currentDriftPoints = 0.0f;
    m.Quit();
    EXPECT_TRUE(uploads.calls.empty());
}

TEST_F(GameplaySceneTest, RestartReloadsTheSceneWithAFreshRace) {
    SK_GameplayManager& first = Start();
    first.Pause();
    // From the next frame on, first belongs to a scene that has been replaced and must not be
    // used; the new manager is fetched through Instance. Pausing beforehand shows that the paused
    // flag does not carry over.
    first.RestartRace();
    EXPECT_EQ(voiceDisconnects, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Restarting"));
    Frames(1);
    SK_GameplayManager* second = SK_GameplayManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->currentTimer, -1.0f);
    EXPECT_FALSE(second->paused);
    Seconds(1.2f);
    EXPECT_TRUE(second->raceStarted);
}

// ---------------------------------------------------------------- network players

TEST_F(GameplaySceneTest, NetworkPlayersAreRegisteredOnceAndKeptInPointOrder) {
    SK_GameplayManager& m = Start();
    std::vector<SK_PlayerManager*> players;
    const float points[] = {300.0f, 900.0f, 600.0f};
    for (int i = 0; i < 3; ++i) {
        auto& object = engine->CreateObject("Remote " + std::to_string(i));
        // Inactive while it is put together, so that the scorer wakes with its view id, readings
        // and points in place.
        object.SetActive(false);
        auto& view = object.AddComponent<net::NetworkView>();
        ASSERT_TRUE(view.SetViewId(1001 + i));
        auto& scorer = object.AddComponent<SK_PlayerManager>();
        scorer.useDriftAssister = false;
        scorer.SetCarReadings(std::make_shared<gameplay_testing::ScriptedReadings>());
        scorer.totalDriftPoints = points[i];
        object.SetActive(true);
        players.push_back(&scorer);
        m.NetworkPlayerSpawned(1001 + i);
    }
    m.NetworkPlayerSpawned(1002);  // again: nothing
    m.NetworkPlayerSpawned(4242);  // no such view: nothing
    ASSERT_EQ(m.allNetworkPlayers.size(), 3u);
    Frames(1);
    ASSERT_EQ(m.allNetworkPlayersInOrder.size(), 3u);
    EXPECT_EQ(m.allNetworkPlayersInOrder[0].Get(), players[1]);
    EXPECT_EQ(m.allNetworkPlayersInOrder[1].Get(), players[2]);
    EXPECT_EQ(m.allNetworkPlayersInOrder[2].Get(), players[0]);

    // 300 + 1000 = 1300 passes the 900 of players[1], who still ranks although scoring is switched
    // off. The third total is NaN, for which every less-than or greater-than test is false; a sort
    // on plain comparisons would then have no valid order, so the NaN needs a fixed place.
    players[0]->currentDriftPoints = 1000.0f;  // pending counts too
    players[2]->totalDriftPoints = std::numeric_limits<float>::quiet_NaN();
    players[1]->canScore = false;
    Frames(1);
    EXPECT_EQ(m.allNetworkPlayersInOrder[0].Get(), players[0]);
    EXPECT_EQ(m.allNetworkPlayersInOrder[2].Get(), players[2]) << "a NaN sorts last";

    engine::Engine::Destroy(&players[0]->gameObject());
    Frames(2);
    // The ordered list drops the destroyed player, while allNetworkPlayers keeps its entry. Code
    // that walks the second list must therefore expect players that are gone, and its size is not
    // the number still present.
    EXPECT_EQ(m.allNetworkPlayersInOrder.size(), 2u);
    EXPECT_EQ(m.allNetworkPlayers.size(), 3u);
}

// ---------------------------------------------------------------- the real web service

// The race against the web service stand-in on loopback, signed in as a device would be.
class LeaderboardServiceTest : public GameplaySceneTest {
protected:
    LeaderboardServiceTest() : service(webservice::StandInOptions{":memory:"}) {
        // The base fixture has already put its recording hook here; clearing it lets uploads go
        // through the web client. The address is set after the service has started, since it uses
        // the port the service reports.
        SK_GameplayManager::seams.uploadPoints = {};
        EXPECT_TRUE(service.Start().ok);
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:" + std::to_string(service.Port()));
        engine->AddSystem(webSystem);
    }
    ~LeaderboardServiceTest() override {
        // The web system is a member of this class and is destroyed before the base destructor
        // resets the engine, so the engine has to let go of it first.
        if (engine) engine->RemoveSystem(webSystem);
    }
    // Steps frames until no request is in flight, then two more so that waiting routines can act
    // on the answer. After 500 rounds it gives up and returns false. The request must be started
    // before the call, since with none in flight it returns true after those two frames.
    bool PumpIdle() {
        for (int i = 0; i < 500; ++i) {
            if (web::WebClient::Default().InFlight() == 0) {
                Frames(2);
                return true;
            }
            web::WebClient::Default().WaitForActivity(10);
            Frames(1);
        }
        return false;
    }
    webservice::WebServiceStandIn service;
    web::WebSystem webSystem;
};

TEST_F(LeaderboardServiceTest, ABankedDriftReachesTheLeaderboardOnPauseAndAFailureKeepsTheSum) {
    SK_GameplayManager& m = Start();
    m.StartRoutine(Orvanta::WebServiceClient::Authenticate("device-gameplay-1"));
    ASSERT_TRUE(PumpIdle());
    ASSERT_TRUE(log.Contains(LogLevel::Info, "Authentication Success: ")) << log.Dump();

    Bank(m, 150.7f);
    m.Pause();
    ASSERT_TRUE(PumpIdle());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "{\"points\":150}")) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Register Points Success: ")) << log.Dump();
    EXPECT_NEAR(m.DrifintPointsForLeaderboard, 0.7f, 1e-3f);

    Orvanta::ScopedOperation board(Orvanta::WebServiceClient::SendGetLeaderboard());
    ASSERT_TRUE(PumpIdle());
    auto data = json::Read<Orvanta::LeaderboardData>(board->Text());
    ASSERT_TRUE(data) << board->Text();
    // Results can be absent, so its presence is tested before its size. One entry is expected, as
    // a single device has signed in and scored.
    ASSERT_TRUE(data->Results && data->Results->size() == 1u) << board->Text();
    EXPECT_EQ(data->Results->front().Points, 150);

    Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:1");  // nothing listens there
    // Added to the 0.7 left over from the first upload, this makes 60.7, of which 60 are tried.
    // The Pause that follows is the resume, which triggers an upload too, and the failure takes
    // nothing off the sum.
    Bank(m, 60.0f);
    m.Pause();
    ASSERT_TRUE(PumpIdle());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Register Points Failed: ")) << log.Dump();
    EXPECT_NEAR(m.DrifintPointsForLeaderboard, 60.7f, 1e-3f);
}

} // namespace
