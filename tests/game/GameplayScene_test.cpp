/*
 * Loads the gameplay scene, checks what it is built of, and then runs a car in it. The layout
 * tests stop after the load, while the race tests go on through StartRace until the manager has a
 * car to hand over. The crash tests bring settings of their own and throw that car at one wall or
 * prop with a drift pending, leaving the outcome in fixture fields for the test to read. Objects
 * are found by their path in the scene, so renaming one breaks the lookups here. Layer numbers are
 * looked up by name at each use, as the base fixture resets the layers after each test.
 */
#include "game/GameplayScene.h"

#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "shell/AddressablesManager.h"
#include "core/SK_UICanvasManager.h"
#include "game/Layers.h"
#include "core/SK_CheckOutOfBounds.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/services/Upscaler.h"
#include "platform/ui/UiDriver.h"
#include "shell/SGSR2_Controller.h"
#include "tests/core/AssetFolder.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vector3;
using game::GameplayScene;
using game_testing::GameTest;

int Layer(const char* name) { return physics::Layers::NameToLayer(name); }

// Gives the direct children only, in the parent's order. A path that finds nothing gives an empty
// list, and a loop over that checks nothing, so the layout test looks at the size first.
std::vector<GameObject*> ChildrenOf(const char* path) {
    std::vector<GameObject*> out;
    if (GameObject* parent = ui::UiDriver::Find(path))
        for (engine::Transform* child : parent->transform().children()) out.push_back(&child->gameObject());
    return out;
}

using GameplaySceneTest = GameTest;

TEST_F(GameplaySceneTest, TheSceneHoldsEveryObjectTheRaceNeeds) {
    LoadGameplayScene();
    // The name the shell's push message guard knows.
    EXPECT_EQ(engine->GetActiveScene().name(), "GameScene");
    // The same name is checked as a literal and through the game's function, so a change to the
    // function alone does not go unnoticed by code that knows the literal.
    EXPECT_EQ(engine->GetActiveScene().name(), game::GameplaySceneName());
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::GameplaySceneIndex);

    for (const char* path :
         {"Environment/Ground/Tile 0,0", "Environment/Walls/Boundary North", "Environment/Walls/Plaza North East",
          "Environment/Walls/Tower South West", "Environment/Props/Bollard 0", "Out Of Bounds/Below Ground",
          "Spawn Points/Spawn Point 0", "Gameplay Manager", "HUD Canvas/GamePlayPanel/PauseButton",
          "HUD Canvas/GamePlayPanel/LeaderboardButton", "HUD Canvas/OptionsPanel/ResumeButton",
          "HUD Canvas/OptionsPanel/QuitButton", "HUD Canvas/GameOverPanel/RestartButton", "Vehicle Canvas",
          "Character Canvas", "Vehicle Camera", "Character Camera", "Character Follow Camera", "VehicleSceneManager"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(ui::UiDriver::Find(path), nullptr);
    }

    SK_GameplayManager& manager = Manager();
    // Has to stop the test on failure, because the first point is dereferenced below.
    ASSERT_EQ(manager.spawnPoints.size(), static_cast<std::size_t>(GameplayScene::kSpawnPointCount));
    for (const auto& point : manager.spawnPoints) EXPECT_TRUE(point);
    // The race tests expect the car here, at x 0 and z -80, both at the start and after it has
    // left the block.
    EXPECT_EQ(manager.spawnPoints[0]->position(), (Vector3{0.0f, 0.0f, -80.0f}));
    const net::NetworkView* view = manager.GetComponent<net::NetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->viewId(), 0);
    // Pairs each name with the address of the manager's own field, so the check sees what the
    // scene wired up. Comparing names also finds two fields that were swapped, which a null check
    // would miss.
    const std::pair<const char*, const engine::Ref<GameObject>*> sceneObjects[] = {
        {"Vehicle Canvas", &manager._vehicleCanvas},
        {"Character Canvas", &manager._characterCanvas},
        {"LeaderboardButton", &manager._leaderboardButton},
        {"Vehicle Camera", &manager._vehicleCamera},
        {"Character Camera", &manager._characterCamera},
        {"Character Follow Camera", &manager._characterFollowCamera},
    };
    for (const auto& [name, field] : sceneObjects) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(*field);
        EXPECT_EQ((*field)->name(), name);
    }
    // On foot comes later: its camera and canvas start hidden.
    EXPECT_FALSE(manager._characterCamera->activeSelf());
    EXPECT_FALSE(manager._characterCanvas->activeSelf());

    ASSERT_NE(SK_UICanvasManager::Instance(), nullptr);
    ASSERT_NE(render::Camera::main(), nullptr);
    // The main camera, the audio listener and the vehicle scene manager's camera must all be the
    // one vehicle camera, or the player would see and hear from different places.
    EXPECT_EQ(&render::Camera::main()->gameObject(), manager._vehicleCamera.Get());
    ASSERT_NE(audio::AudioListener::Current(), nullptr);
    EXPECT_EQ(&audio::AudioListener::Current()->gameObject(), manager._vehicleCamera.Get());
    ASSERT_NE(carkit::VehicleSceneManager::Instance(), nullptr);
    EXPECT_EQ(carkit::VehicleSceneManager::Instance()->activeMainCamera(), manager._vehicleCamera.Get());
}

// Both cameras must carry the controller and the upscaler. The vehicle camera, the active one at
// the start, is then run at a slow and a better frame rate to see it switch on and off again.
TEST_F(GameplaySceneTest, TheGameplayCamerasSwitchTheUpscalerOnWhenTheGameRunsSlowly) {
    LoadGameplayScene();
    for (const char* path : {"Vehicle Camera", "Character Camera"}) {
        SCOPED_TRACE(path);
        GameObject* camera = ui::UiDriver::Find(path);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(camera->GetComponent<Orvanta::SGSR2_Controller>(), nullptr);
        EXPECT_NE(camera->GetComponent<services::Upscaler>(), nullptr);
    }
    auto* upscaler = ui::UiDriver::Find("Vehicle Camera")->GetComponent<services::Upscaler>();
    Seconds(11.0f, 1.0f / 12.0f);  // past the first delay and one five-second window at 12 frames a second
    EXPECT_TRUE(upscaler->IsOn());
    // Six seconds outlast a five-second window, so at least one more measurement ends within them.
    Seconds(6.0f, 1.0f / 30.0f);
    EXPECT_FALSE(upscaler->IsOn());
}

// Checks the block in three parts: the tiles, then the walls and props, then the volumes around
// it. Layers matter because rays and collisions are filtered by them.
TEST_F(GameplaySceneTest, TheGroundIsAGridOfTilesAndEachPartOfTheBlockIsOnItsLayer) {
    LoadGameplayScene();
    const auto tiles = ChildrenOf("Environment/Ground");
    // kTilesPerSide counts one side, so the grid holds its square.
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(GameplayScene::kTilesPerSide * GameplayScene::kTilesPerSide));
    for (GameObject* tile : tiles) {
        const auto* box = tile->GetComponent<physics::BoxCollider>();
        ASSERT_NE(box, nullptr) << tile->name();
        // Half a metre of tolerance lets a tile be slightly larger or smaller than its place in
        // the grid; whether the surface is closed is left to the rays below.
        EXPECT_NEAR(box->size().x, GameplayScene::kTileMetres, 0.5f) << tile->name();
        EXPECT_NEAR(box->size().z, GameplayScene::kTileMetres, 0.5f) << tile->name();
        EXPECT_EQ(tile->layer(), Layer(game::Layers::kGround)) << tile->name();
    }
    // The drivable top is at 0 m everywhere inside the boundary, on the seams between tiles too.
    world->SyncTransforms();
    // Each ray starts 5 m up and reaches 10 m, so ground at 0 m is met halfway and a missing tile
    // gives no hit. The mask leaves only the ground layer, so a wall or prop cannot stand in for
    // it.
    for (Vector3 at : {Vector3{1, 5, 1}, Vector3{-250, 5, 250}, Vector3{249, 5, -99.5f}, Vector3{0, 5, 37}, Vector3{0.03f, 5, 100}, Vector3{0, 5, 0}}) {
        auto hit = world->Raycast(at, Vector3::down(), 10.0f, physics::LayerMask::Of(Layer(game::Layers::kGround)));
        ASSERT_TRUE(hit) << at.x << "," << at.z;
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f) << at.x << "," << at.z;
    }

    const std::pair<const char*, const char*> groups[] = {
        {"Environment/Walls", game::Layers::kWalls},
        {"Environment/Props", game::Layers::kProps},
    };
    for (const auto& [group, layer] : groups) {
        SCOPED_TRACE(group);
        const auto parts = ChildrenOf(group);
        // A lower bound, so that parts can be added freely while an empty group still fails.
        EXPECT_GE(parts.size(), 4u);
        for (GameObject* part : parts) {
            EXPECT_NE(part->GetComponent<physics::BoxCollider>(), nullptr) << part->name();
            EXPECT_EQ(part->layer(), Layer(layer)) << part->name();
        }
    }
    const auto volumes = ChildrenOf("Out Of Bounds");
    // Five volumes surround the drivable block, the one below the ground among them. Each must be
    // a trigger, so a car enters it and does not bounce off.
    EXPECT_EQ(volumes.size(), 5u);
    for (GameObject* volume : volumes) {
        const auto* box = volume->GetComponent<physics::BoxCollider>();
        ASSERT_NE(box, nullptr) << volume->name();
        EXPECT_TRUE(box->isTrigger()) << volume->name();
        EXPECT_NE(volume->GetComponent<SK_CheckOutOfBounds>(), nullptr) << volume->name();
    }
}

// The assister may meet walls and props but not the ground, cars or another assister. The vehicle
// rows at the end show that the limits are on the assister alone and cars still collide as usual.
TEST_F(GameplaySceneTest, TheDriftAssisterTouchesOnlyWallsAndProps) {
    LoadGameplayScene();
    const int assister = Layer(game::Layers::kDriftAssister);
    // Every assister row below depends on this number, so the test stops if the layer does not
    // exist.
    ASSERT_GE(assister, 0);
    const struct {
        const char* a;
        const char* b;
        bool collide;
    } cases[] = {
        {game::Layers::kDriftAssister, game::Layers::kWalls, true},
        {game::Layers::kDriftAssister, game::Layers::kProps, true},
        {game::Layers::kDriftAssister, game::Layers::kGround, false},
        {game::Layers::kDriftAssister, game::Layers::kVehicles, false},
        {game::Layers::kDriftAssister, game::Layers::kDriftAssister, false},
        {game::Layers::kDriftAssister, "Default", false},
        {game::Layers::kVehicles, game::Layers::kGround, true},
        {game::Layers::kVehicles, game::Layers::kWalls, true},
        {game::Layers::kVehicles, game::Layers::kVehicles, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(physics::Layers::ShouldCollide(Layer(c.a), Layer(c.b)), c.collide);
    }
}

// Covers what an offline start has to connect: the profile's car, its place, and the scene manager
// and HUD that follow it.
TEST_F(GameplaySceneTest, AnOfflineRaceStartsWithTheProfilesCarAtTheFirstSpawnPoint) {
    SK_PlayerManager& car = StartRace();
    EXPECT_TRUE(Manager().offlineMode);
    EXPECT_EQ(car.gameObject().name(), "Sandviper");
    const Vector3 at = car.transform().position();
    // Five centimetres leave room for the car settling on its wheels, not for a different spawn
    // point.
    EXPECT_NEAR(at.x, 0.0f, 0.05f);
    EXPECT_NEAR(at.z, -80.0f, 0.05f);
    // Offline there is nobody to share the car or a ranking with, so it gets no network view and
    // the leaderboard button is hidden.
    EXPECT_EQ(car.GetComponent<net::NetworkView>(), nullptr);
    EXPECT_FALSE(Manager()._leaderboardButton->activeSelf());
    ASSERT_NE(carkit::VehicleSceneManager::Instance(), nullptr);
    EXPECT_EQ(carkit::VehicleSceneManager::Instance()->activePlayerVehicle(), car.CarController());
    EXPECT_EQ(SK_UICanvasManager::Instance()->player.Get(), &car);
    // The car stands on its wheels on the ground.
    Frames(60);
    // Checked after 60 frames, as the car needs time to come to rest on its suspension. One wheel
    // in the air would fail.
    for (carkit::WheelCollider* wheel : car.CarController()->AllWheels()) EXPECT_TRUE(wheel->isGrounded());
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.1f);
}

// Follows the answer through a scene just loaded, a race begun, one finished, a new one begun and
// the scene left in the middle of it.
TEST_F(GameplaySceneTest, ARaceIsRunningFromItsStartToItsEndOrTheSceneLeft) {
    EXPECT_FALSE(game::IsRaceRunning());
    LoadGameplayScene();
    EXPECT_FALSE(game::IsRaceRunning()) << "the start waits a second";
    StartRace();
    EXPECT_TRUE(game::IsRaceRunning());
    // The shell asks through its own RaceState, which has to give the game's answer.
    EXPECT_TRUE(Orvanta::RaceState::IsRaceRunning()) << "what the shell asks";
    Manager().FinishRace();
    EXPECT_FALSE(game::IsRaceRunning());
    // Loads the scene again, so this race has a new manager and nothing of the finished one may
    // linger.
    StartRace();
    EXPECT_TRUE(game::IsRaceRunning());
    // Leaves without finishing, so only the change of scene can end the race.
    engine->LoadScene(std::string(Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS));
    Frames(2);
    // With the manager gone, the question must still be answered, and with no.
    ASSERT_EQ(SK_GameplayManager::Instance(), nullptr);
    EXPECT_FALSE(game::IsRaceRunning());
}

// Puts the car into each volume in turn, so one volume that does not react is named by the trace.
TEST_F(GameplaySceneTest, ACarThatLeavesTheBlockIsPutBackAtTheFirstSpawnPoint) {
    SK_PlayerManager& car = StartRace();
    carkit::CarController& controller = *car.CarController();
    for (GameObject* volume : ChildrenOf("Out Of Bounds")) {
        SCOPED_TRACE(volume->name());
        // Places the car at the volume's centre, well inside the trigger, and the three frames
        // give the contact and the return time to happen.
        carkit::VehicleSceneManager::Transport(controller, volume->transform().position(), engine::Quaternion::identity());
        Frames(3);
        const Vector3 at = car.transform().position();
        // Wider than the tolerance at the start of a race, as the car may already have moved a
        // little since its return.
        EXPECT_NEAR(at.x, 0.0f, 0.5f);
        EXPECT_NEAR(at.z, -80.0f, 0.5f);
        Frames(30);
    }
}

// The volumes must react to a player's car and to nothing else, or loose objects would be sent to
// the spawn point.
TEST_F(GameplaySceneTest, AnythingButAPlayersCarIsLeftWhereItFalls) {
    LoadGameplayScene();
    GameObject& crate = engine->CreateObject("Loose Crate");
    crate.transform().SetPosition({0.0f, -28.0f, 0.0f}); // inside the volume below the ground
    // A collider and a body make the crate something the trigger can notice. Gravity is off, so if
    // it is no longer near -28 m, the volume moved it.
    crate.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3::one());
    crate.AddComponent<physics::Rigidbody>(20.0f).SetUseGravity(false);
    Frames(5);
    EXPECT_NEAR(crate.transform().position().y, -28.0f, 0.1f);
}

// A car sent at 50 km/h at a part of the block while a drift is pending.
// The tuning is the shipped asset.
class CrashTest : public GameTest {
protected:
    // Copies the shipped tuning into a folder of the test's own, so the crash rules tested are the
    // real ones. This must happen before a race loads the settings.
    CrashTest() {
        const char* source = std::getenv("DS_SOURCE_DIR");
        std::ifstream shipped(std::filesystem::path(source ? source : ".") / "game" / "assets" / "SK_Settings.json");
        std::stringstream text;
        text << shipped.rdbuf();
        assets.Write("SK_Settings", text.str());
        // The catalogue is cut down to one free car, so the race starts with the Sandviper
        // whatever the shipped list holds.
        assets.Write("SK_PlayerCars", R"({"playerCars":[{"car":"Player Cars/Sandviper","price":0}]})");
    }

    // What the scorer holds once the car has hit `target` from 5 m south of it.
    void HitWithPendingDrift(const char* target) {
        // Starts with a fresh race on each call, and looks the target up only afterwards, because
        // objects from the scene before are gone. A failed ASSERT leaves only this helper, so
        // tests check hit before they trust the other fields.
        SK_PlayerManager& car = StartRace();
        GameObject* object = ui::UiDriver::Find(target);
        ASSERT_NE(object, nullptr);
        carkit::CarController& controller = *car.CarController();
        // The smallest z of the box is its south face, the side the car comes from.
        const Vector3 face = object->GetComponent<physics::BoxCollider>()->bounds().min();
        // Lines the car up with the target's centre in x, 5 m short of the face: a face at z = 40
        // puts the car at 35. The identity rotation points it along +z, straight at the target.
        carkit::VehicleSceneManager::Transport(controller, {object->transform().position().x, 0.0f, face.z - 5.0f},
                                               engine::Quaternion::identity());
        Frames(2);
        // 14 m/s is about 50 km/h and covers the 5 m in roughly 0.36 s. It is set after the car
        // has been placed and has had two frames there.
        controller.rigidbody()->SetVelocity({0.0f, 0.0f, 14.0f});
        // A drift in progress: its timer at the cap, so it would bank only after 1.5 s of calm.
        car.currentDriftPoints = 500.0f;
        car.currentDriftCoins = 20.0f;
        car.totalDriftTime = 2.5f;
        // Read after the race has started, so coins credited in an earlier round are already part
        // of the base.
        coinsBefore = SK_API::GetCoins();
        // The handler refers to the local target and to this fixture, while the event is static
        // and outlives both. It must be unsubscribed before the helper returns.
        const int subscription = carkit::CarController::OnCarCollision.Subscribe(
            [&](carkit::CarController&, const engine::Collision& c) {
                // Contact with the ground or another object does not count, and a collision may
                // come without an object.
                if (c.gameObject && c.gameObject.Get() == object) hit = true;
            });
        // Ends in the frame of the hit, so the pending values are read before later frames can
        // change them. A miss ends after 30 frames with hit still false.
        for (int i = 0; i < 30 && !hit; ++i) Frames(1);
        carkit::CarController::OnCarCollision.Unsubscribe(subscription);
        pendingPoints = car.currentDriftPoints;
        pendingCoins = car.currentDriftCoins;
    }

    core_testing::AssetFolder assets;
    // Set by the collision handler and not cleared by the helper, so a test that crashes more than
    // once has to reset it.
    bool hit = false;
    int coinsBefore = 0;
    float pendingPoints = 0.0f;
    float pendingCoins = 0.0f;
};

// The hit costs the 500 points at once. The 20 coins stay pending and are not yet in the player's
// total, which is what the next test builds on.
TEST_F(CrashTest, AWallHitDropsThePendingPointsAndKeepsTheCoins) {
    HitWithPendingDrift("Environment/Walls/Plaza North East");
    ASSERT_TRUE(hit);
    EXPECT_EQ(pendingPoints, 0.0f);
    EXPECT_EQ(pendingCoins, 20.0f);
    EXPECT_EQ(SK_API::GetCoins(), coinsBefore);
}

// Quit, restart and finish must each pay out coins that are still pending, and pay them once. With
// 100 coins before the crash, 120 are expected after leaving and still 120 after a second end.
TEST_F(CrashTest, CoinsAWallHitLeftPendingAreCreditedWhenTheRaceIsLeft) {
    struct Case {
        const char* name;
        void (*leave)(SK_GameplayManager&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers.
    const Case cases[] = {
        {"quit", [](SK_GameplayManager& m) { m.Quit(); }},
        {"restart", [](SK_GameplayManager& m) { m.RestartRace(); }},
        {"finish", [](SK_GameplayManager& m) { m.FinishRace(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left true from the case before, it would end the wait for the crash before its first
        // frame.
        hit = false;
        HitWithPendingDrift("Environment/Walls/Plaza North East");
        ASSERT_TRUE(hit);
        ASSERT_EQ(pendingCoins, 20.0f);
        ASSERT_EQ(SK_API::GetCoins(), coinsBefore);
        SK_GameplayManager& m = Manager();
        c.leave(m);
        // Checked before another frame runs, so the coins must be credited within the call itself.
        EXPECT_EQ(SK_API::GetCoins(), coinsBefore + 20);
        // Once only, whatever else ends the race afterwards.
        m.FinishRace();
        // A change of scene asked for above happens in these frames, so m must not be used after
        // them.
        Frames(2);
        EXPECT_EQ(SK_API::GetCoins(), coinsBefore + 20);
    }
}

// The counterpart to the wall: the collision is still reported, so hit is true, but a prop's layer
// must not cost the drift its points or coins.
TEST_F(CrashTest, APropOnAnIgnoredLayerLeavesTheDriftStanding) {
    HitWithPendingDrift("Environment/Props/Crate North East");
    ASSERT_TRUE(hit);
    EXPECT_EQ(pendingPoints, 500.0f);
    EXPECT_EQ(pendingCoins, 20.0f);
}

} // namespace
