/*
 * Checks the cars a player can pick, from the catalogue entry through the registered template to
 * the instantiated and driven car. The catalogue and the list of models are kept apart, so the
 * first tests compare the two in both count and name and check what happens when an entry has no
 * model. The parameterised test then builds each catalogue car on a bare floor and drives it in a
 * straight line.
 */
#include "game/PlayerCars.h"

#include "core/SK_PlayerCars.h"
#include "game/Layers.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "tests/core/AssetFolder.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::GameObject;
using engine::Vector3;
using game::PlayerCarModel;
using game::PlayerCars;
using game_testing::GameTest;

using PlayerCarsTest = GameTest;

TEST_F(PlayerCarsTest, EveryCatalogueCarHasATemplateAndATuningOfItsOwn) {
    game::RegisterGameContent();
    const auto& catalogue = SK_PlayerCars::Instance().playerCars;
    // Equal sizes together with the lookup of each entry below tie the two lists to each other.
    ASSERT_EQ(catalogue.size(), PlayerCars::Models().size());
    for (const auto& entry : catalogue) {
        SCOPED_TRACE(entry.car);
        EXPECT_TRUE(engine->HasTemplate(entry.car));
        // The template is registered under the full catalogue path, while the model is found by
        // the car's name alone.
        EXPECT_NE(PlayerCars::Find(entry.CarName()), nullptr);
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << log.Dump();

    // Weight, power and grip differ between any two cars.
    const auto& models = PlayerCars::Models();
    // The inner loop starts one past the outer, so each pair is compared once and no car with
    // itself; three models give 0/1, 0/2 and 1/2.
    for (std::size_t i = 0; i < models.size(); ++i) {
        for (std::size_t j = i + 1; j < models.size(); ++j) {
            SCOPED_TRACE(models[i].name + " / " + models[j].name);
            const carkit::CarTuning& a = models[i].tuning;
            const carkit::CarTuning& b = models[j].tuning;
            EXPECT_NE(a.mass, b.mass);
            EXPECT_NE(a.maxEngineTorque, b.maxEngineTorque);
            EXPECT_NE(a.rearSidewaysFriction.asymptoteValue, b.rearSidewaysFriction.asymptoteValue);
        }
    }
}

TEST_F(PlayerCarsTest, ACatalogueEntryWithoutAModelIsReported) {
    core_testing::AssetFolder assets;
    assets.Write("SK_PlayerCars", R"({"playerCars":[{"car":"Player Cars/Sandviper","price":0},)"
                                  R"({"car":"Player Cars/Ghost","price":10}]})");
    // The catalogue has to be written before this call, which reads it.
    PlayerCars::RegisterTemplates(*engine);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Player Cars/Ghost")) << log.Dump();
    // One bad entry does not stop the others: the known car is registered although the list also
    // holds an unknown one.
    EXPECT_TRUE(engine->HasTemplate("Player Cars/Sandviper"));
    EXPECT_FALSE(engine->HasTemplate("Player Cars/Ghost"));
}

// Each car on flat ground outside any gameplay scene.
class PlayerCarTemplateTest : public GameTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Six tiles of 100 by 100 metres, centred at x -50 and 50 and z -100, 0 and 100, make a floor
    // from -100 to 100 across and -150 to 150 along. Each is 1 metre thick and centred at -0.5, so
    // the surface lies at height 0.
    PlayerCarTemplateTest() {
        for (int x = -1; x < 1; ++x) {
            for (int z = -1; z < 2; ++z) {
                auto& tile = engine->CreateObject("Ground");
                tile.transform().SetPosition({100.0f * static_cast<float>(x) + 50.0f, -0.5f, 100.0f * static_cast<float>(z)});
                tile.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{100.0f, 1.0f, 100.0f});
            }
        }
        PlayerCars::RegisterTemplates(*engine);
    }
};

TEST_P(PlayerCarTemplateTest, InstantiatesAsAPlayerCarAndDrivesPastFortyKmh) {
    const std::string path = std::string(PlayerCars::kTemplatePrefix) + GetParam();
    // Starting at z -60 and facing along +z leaves 210 metres of floor ahead for the run.
    GameObject* car = engine->Instantiate(path, Vector3{0.0f, 0.0f, -60.0f}, engine::Quaternion::identity());
    ASSERT_NE(car, nullptr);
    Frames(1);
    // The instance carries the bare car name, without the prefix of the template path.
    EXPECT_EQ(car->name(), GetParam());
    EXPECT_TRUE(car->CompareTag("Player"));
    EXPECT_EQ(car->layer(), physics::Layers::NameToLayer(game::Layers::kVehicles));

    auto* controller = car->GetComponent<carkit::CarController>();
    auto* scorer = car->GetComponent<SK_PlayerManager>();
    auto* view = car->GetComponent<net::NetworkView>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(scorer, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->AllWheels().size(), 4u);
    // The scorer has to be on the view's list of observed components for its state to be streamed.
    EXPECT_TRUE(view->IsObserved(*scorer));
    EXPECT_NE(car->transform().Find(PlayerCars::kDrivingPosition), nullptr);
    engine::Transform* assister = car->transform().Find("Drift Assister");
    ASSERT_NE(assister, nullptr);
    EXPECT_EQ(assister->gameObject().layer(), physics::Layers::NameToLayer(game::Layers::kDriftAssister));

    // The controller and the test share this object, so the throttle set further down reaches the
    // car without another call.
    auto driver = std::make_shared<game_testing::HeldInputs>();
    controller->inputProvider = driver;
    // The car settles on its wheels before the throttle opens, so the run begins with all four in
    // contact.
    Frames(30);
    for (carkit::WheelCollider* wheel : controller->AllWheels()) EXPECT_TRUE(wheel->isGrounded());
    driver->inputs.throttleInput = 1.0f;
    float top = 0.0f;
    // Up to 720 single frames, ended early once the top speed reaches 40. Keeping the highest
    // value means a dip during a gear change cannot hide that it was reached.
    for (int i = 0; i < 60 * 12 && top < 40.0f; ++i) {
        Frames(1);
        top = std::max(top, controller->speed());
    }
    EXPECT_GE(top, 40.0f);
    // Straight on: no drift is scored on the way.
    EXPECT_EQ(scorer->totalDriftPoints, 0.0f);
}

// A parameterised test does not run until it is instantiated; here the catalogue supplies one run
// per car, named after it.
INSTANTIATE_TEST_SUITE_P(Catalogue, PlayerCarTemplateTest, game_testing::CatalogueCars(), game_testing::CarTestName);

} // namespace
