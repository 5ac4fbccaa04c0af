/*
 * Checks that a neon holder fits its projector on activation, paints it with the given material
 * and stops it projecting when given none.
 */
#include "vehicle/VHX_VehicleUpgrade_Neon.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using NeonHolderTest = testing_support::EngineTest;

TEST_F(NeonHolderTest, PaintsTheGlowUnderTheCarAndIsFittedToIt) {
    auto& object = engine->CreateObject("Neon");
    object.SetActive(false);
    auto& holder = object.AddComponent<VHX_VehicleUpgrade_Neon>();
    // The child's projector is made before the holder's own, so the preference checked below
    // cannot come from the order of creation.
    auto& glow = engine::GameObject::Create("Glow", &object.transform()).AddComponent<render::DecalProjector>();
    auto& own = object.AddComponent<render::DecalProjector>();
    object.SetActive(true);
    EXPECT_FLOAT_EQ(own.drawDistance, 500.0f); // its own projector is fitted to the car

    auto blue = render::Material::Make("Neon Blue", {0.0f, 0.4f, 1.0f, 1.0f});
    holder.SetNeonMaterial(blue);
    EXPECT_EQ(holder.Projector(), &own); // its own object comes before a child
    EXPECT_EQ(own.material, blue);
    EXPECT_EQ(glow.material, nullptr);
    holder.SetNeonMaterial(nullptr);
    EXPECT_FALSE(own.isProjecting());
}

} // namespace
