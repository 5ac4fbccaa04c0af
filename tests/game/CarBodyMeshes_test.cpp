/*
 * Builds each catalogue car from its template and checks that its body consists of separate
 * meshes, with the parts that damage needs attached and set up. A single loop makes all the checks
 * on one car, and the vertex counts it gathers are compared across models at the end.
 */
#include "game/CarBodyMeshes.h"

#include "game/GameScenes.h"
#include "game/PlayerCars.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DetachablePart.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "tests/game/GameTest.h"
#include "vehicle/VHX_Damage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using game::CarBodyMeshes;
using game::PlayerCars;
using CarBodyMeshesTest = game_testing::GameTest;

TEST_F(CarBodyMeshesTest, EveryCatalogueCarHasABodyOfSeparateMeshesForTheDamagePart) {
    // Must come first: Instantiate below looks templates up by prefix and model name, and finds
    // them only once they are registered.
    game::RegisterGameContent();
    // A set stores equal counts once, so its size matches the number of models only when no two
    // cars share a count.
    std::set<std::size_t> counts;
    for (const auto& model : PlayerCars::Models()) {
        SCOPED_TRACE(model.name);
        engine::GameObject* car = engine->Instantiate(std::string(PlayerCars::kTemplatePrefix) + model.name);
        ASSERT_NE(car, nullptr);
        // Gives the new car's components a frame to start before their state is read.
        Frames(1);
        const std::size_t vertices = CarBodyMeshes::VertexCount(*car);
        EXPECT_GE(vertices, 15000u);
        EXPECT_LE(vertices, 30000u);
        counts.insert(vertices);
        for (const char* panel : {"Bodywork/Shell", "Bodywork/Hood", "Bodywork/Bumper Front", "Bodywork/Bumper Rear",
                                  "Bodywork/Door Left", "Bodywork/Door Right", "Bodywork/Headlight L", "Bodywork/Taillight R"})
            EXPECT_TRUE(car->transform().Find(panel)) << panel;
        EXPECT_EQ(car->GetComponentsInChildren<carkit::DetachablePart>().size(), 5u);

        auto* controller = car->GetComponent<carkit::CarController>();
        ASSERT_NE(controller, nullptr);
        auto* damage = controller->FindPart<VHX_Damage>();
        ASSERT_NE(damage, nullptr);
        EXPECT_EQ(damage->saveName, model.name);
        // Every body mesh but the tyres is deformable; the tyres hang on the wheels.
        EXPECT_EQ(damage->meshFilters.size(), 10u);
        // The tyres are not among the ten filters above, so they are reached through each wheel's
        // wheelModel. The ASSERT leaves the test before a missing model could be dereferenced.
        for (carkit::WheelCollider* wheel : controller->AllWheels()) {
            ASSERT_TRUE(wheel->wheelModel);
            EXPECT_TRUE(wheel->wheelModel->GetComponent<render::MeshFilter>());
        }
        // The damage model pushes in the car's frame: every panel shares the car's orientation.
        for (const auto& filter : damage->meshFilters) EXPECT_EQ(filter->transform().rotation(), car->transform().rotation());
    }
    // Different bodies, different vertex counts: a record of one car never fits another.
    EXPECT_EQ(counts.size(), PlayerCars::Models().size());
}

} // namespace
