/*
 * Checks how a decal holder finds its projector, hands it a material and fits it to the car. The
 * holder looks on its own object and on active children, and SetDecal works on whatever it finds
 * there. Fitting happens when the object becomes active and touches only projectors that still
 * have their default settings.
 */
#include "vehicle/VHX_VehicleUpgrade_Decal.h"

#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using render::DecalProjector;

using DecalHolderTest = testing_support::EngineTest;

TEST_F(DecalHolderTest, PaintsItsProjectorAndClearsItWithNoMaterial) {
    auto& object = engine->CreateObject("Decal Front");
    auto& projector = object.AddComponent<DecalProjector>();
    auto& holder = object.AddComponent<VHX_VehicleUpgrade_Decal>();
    auto flames = render::Material::Make("Flames", {1.0f, 0.5f, 0.0f, 1.0f});
    holder.SetDecal(flames);
    EXPECT_EQ(projector.material, flames);
    EXPECT_TRUE(projector.isProjecting());
    holder.SetDecal(nullptr);
    EXPECT_FALSE(projector.isProjecting());
}

TEST_F(DecalHolderTest, FindsAProjectorOnAnActiveChildOnlyAndDoesNothingWithout) {
    auto& object = engine->CreateObject("Decal Back");
    auto& holder = object.AddComponent<VHX_VehicleUpgrade_Decal>();
    auto& hidden = engine::GameObject::Create("Hidden", &object.transform());
    hidden.SetActive(false);
    hidden.AddComponent<DecalProjector>();
    holder.SetDecal(render::Material::Make("Stripes"));
    EXPECT_EQ(holder.Projector(), nullptr);

    // The earlier search found nothing, and that result must not stick: a projector added later is
    // picked up by the next SetDecal.
    auto& shown = engine::GameObject::Create("Shown", &object.transform()).AddComponent<DecalProjector>();
    holder.SetDecal(render::Material::Make("Stripes"));
    EXPECT_EQ(holder.Projector(), &shown);
    ASSERT_NE(shown.material, nullptr);
}

TEST_F(DecalHolderTest, AProjectorAtThePipelineDefaultsIsFittedToTheCar) {
    auto& object = engine->CreateObject("Decal Left");
    // Switched off while it is put together, so that the projector is already there when the
    // holder wakes and fits it.
    object.SetActive(false);
    auto& projector = object.AddComponent<DecalProjector>();
    object.AddComponent<VHX_VehicleUpgrade_Decal>();
    object.SetActive(true);
    EXPECT_EQ(projector.scaleMode, render::DecalScaleMode::InheritFromHierarchy);
    EXPECT_EQ(projector.pivot, engine::Vector3{});
    EXPECT_FLOAT_EQ(projector.drawDistance, 500.0f);

    // One the set-up changed is left as it is.
    DecalProjector custom;
    // One changed setting is enough to count as set up by hand: the scale mode, still at its
    // default, stays untouched too.
    custom.drawDistance = 80.0f;
    VHX_VehicleUpgrade_Decal::FitToCar(custom);
    EXPECT_EQ(custom.scaleMode, render::DecalScaleMode::ScaleInvariant);
    EXPECT_FLOAT_EQ(custom.drawDistance, 80.0f);
}

} // namespace
