#pragma once
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "game/GameScenes.h"
#include "platform/carkit/CarController.h"
#include "platform/json/SettingsAssets.h"
#include "platform/net/Network.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace game_testing {

// The game's content registered on a fresh engine with a physics world, an empty profile and the
// shipped settings assets (unless a test points the assets elsewhere before building).
class GameTest : public shell_tests::ShellTest {
protected:
    GameTest() : world(std::make_unique<physics::PhysicsWorld>()) {
        const char* source = std::getenv("DS_SOURCE_DIR");
        if (source == nullptr) ADD_FAILURE() << "run through ctest, or set DS_SOURCE_DIR to the source tree";
        json::SettingsAssets::SetDirectory(std::filesystem::path(source ? source : ".") / "game" / "assets");
    }
    ~GameTest() override {
        SK_GameplayManager::seams = {};
        engine.reset(); // objects leave the world before it goes
        world.reset();
        physics::Layers::Reset();
        json::SettingsAssets::Clear();
        net::Network::Use(nullptr);
    }

    // The gameplay scene as the game loads it, built at the end of one frame.
    void LoadGameplayScene() {
        game::RegisterGameContent();
        engine->LoadScene(game::GameplaySceneIndex);
        Frames(1);
    }
    // Frames until the manager has started the race (a second and a frame after the load).
    SK_PlayerManager& StartRace() {
        LoadGameplayScene();
        for (int i = 0; i < 180 && !(Manager().raceStarted && Manager().currentPlayerCar); ++i) Frames(1);
        EXPECT_TRUE(Manager().raceStarted);
        return *Manager().currentPlayerCar;
    }
    SK_GameplayManager& Manager() {
        SK_GameplayManager* manager = SK_GameplayManager::Instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    std::unique_ptr<physics::PhysicsWorld> world;
};

// The catalogue's car models, for tests run once per car, named without their spaces.
inline auto CatalogueCars() { return ::testing::Values("Sandviper", "Dune Runner", "Mirage GT"); }
inline std::string CarTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param)
        if (c != ' ') name.push_back(c);
    return name;
}

// A car's inputs set by hand.
struct HeldInputs final : carkit::VehicleInputProvider {
    carkit::VehicleInputs inputs;
    carkit::VehicleInputs ReadInputs() override { return inputs; }
};

} // namespace game_testing
