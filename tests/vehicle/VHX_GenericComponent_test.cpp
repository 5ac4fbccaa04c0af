/*
 * Checks that props and widgets built on the vehicle bases find shared settings and the scene
 * manager even when these appear after a first failed read, and that the input record survives
 * conversion to the car's form and back.
 */
#include "vehicle/VHX_GenericComponent.h"
#include "vehicle/VHX_Inputs.h"
#include "vehicle/VHX_UIComponent.h"

#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/VehicleSettings.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Prop final : VHX_GenericComponent {};
struct Widget final : VHX_UIComponent {};

class VehicleBasesTest : public testing_support::EngineTest {
protected:
    // The settings instance is static and would otherwise outlive the test.
    ~VehicleBasesTest() override { carkit::VehicleSettings::SetInstance(nullptr); }
};

TEST_F(VehicleBasesTest, SharedObjectsMissingAtFirstAreFoundOnALaterRead) {
    auto& object = engine->CreateObject("Station");
    Prop& prop = object.AddComponent<Prop>();
    Widget& widget = object.AddComponent<Widget>();
    // These early reads yield null. A base that remembered that null would fail the same reads
    // once the objects exist.
    EXPECT_EQ(prop.VHXSettings(), nullptr);
    EXPECT_EQ(widget.VHXSettings(), nullptr);
    EXPECT_EQ(prop.VHKSceneManager(), nullptr);
    EXPECT_EQ(prop.VHXGroundMaterials(), nullptr);

    auto settings = std::make_shared<carkit::VehicleSettings>();
    carkit::VehicleSettings::SetInstance(settings);
    carkit::VehicleSceneManager& manager = carkit::VehicleSceneManager::GetOrCreate();
    EXPECT_EQ(prop.VHXSettings(), settings.get());
    EXPECT_EQ(widget.VHXSettings(), settings.get());
    EXPECT_EQ(prop.VHKSceneManager(), &manager);
    EXPECT_EQ(widget.VHKSceneManager(), &manager);
}

TEST(VehicleInputsTest, TheRecordKeepsItsValuesAsGivenOnTheWayToTheCar) {
    // 1.5, -0.25 and 3 lie outside 0 to 1, so a conversion that clamped would show up here.
    const VHX_Inputs inputs(1.5f, -0.25f, 2.0f, 0.5f, 0.75f, 3.0f, {10.0f, -4.0f});
    const carkit::VehicleInputs car = inputs;
    EXPECT_EQ(car, (carkit::VehicleInputs{1.5f, -0.25f, 2.0f, 0.5f, 0.75f, 3.0f, {10.0f, -4.0f}}));
    EXPECT_EQ(VHX_Inputs(car), inputs);
    VHX_Inputs cleared = inputs;
    cleared.Clear();
    EXPECT_EQ(cleared, VHX_Inputs{});
}

} // namespace
