/*
 * Puts five lamps under a car's light holder and checks how their brightness follows switches,
 * pedal, settings and damage. A test sets a switch on VehicleLights or an input on the driver,
 * lets frames pass, and reads the intensity of the lamps. Beams and brake lamps get up to a second
 * to reach their level, so most checks on them wait that long and allow a small tolerance. The
 * lamps are collected once, and one added later is picked up only after RefreshLights.
 */
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace carkit_test {
namespace {

using carkit::LightType;
using carkit::VehicleLight;

class VehicleLightsTest : public CarTest {
protected:
    VehicleLightsTest() {
        car = &MakeCar();
        auto& object = engine::GameObject::Create("Lights", &car->transform());
        lights = &object.AddComponent<carkit::VehicleLights>();
        auto lamp = [&](const char* name, LightType type) -> VehicleLight& {
            // The type is set after the component is added, so a lamp must not depend on it while
            // being created.
            auto& l = engine::GameObject::Create(name, &object.transform()).AddComponent<VehicleLight>();
            l.lightType = type;
            return l;
        };
        head = &lamp("Head", LightType::LowBeam);
        high = &lamp("High", LightType::HighBeam);
        brake = &lamp("Brake", LightType::Brake);
        left = &lamp("Left", LightType::IndicatorLeft);
        right = &lamp("Right", LightType::IndicatorRight);
    }
    // Supplies the expected numbers from the defaults, which are what the lamps use while no
    // settings are installed.
    const carkit::VehicleSettings settings;
    carkit::CarController* car = nullptr;
    carkit::VehicleLights* lights = nullptr;
    VehicleLight *head = nullptr, *high = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
};

TEST_F(VehicleLightsTest, TheCarFindsItsLightsAndTheirSwitches) {
    EXPECT_EQ(car->lights(), lights);
    lights->lowBeamHeadLightsOn = true;
    lights->indicatorsAll = true;
    EXPECT_TRUE(car->lowBeamHeadLightsOn());
    EXPECT_FALSE(car->highBeamHeadLightsOn());
    EXPECT_TRUE(car->indicatorsAll());
    EXPECT_EQ(lights->lights().size(), 5u);
}

TEST_F(VehicleLightsTest, TheLampsAreCollectedOnceAndALampBrokenOffIsLetGo) {
    lights->lowBeamHeadLightsOn = true;
    // One frame lets the lamps be collected before the late one is added.
    Frames(1);
    // A lamp put on afterwards is not looked for every frame...
    auto& late = engine::GameObject::Create("Late", &lights->transform()).AddComponent<VehicleLight>();
    late.lightType = LightType::LowBeam;
    Seconds(0.5f);
    EXPECT_EQ(late.intensity(), 0.0f);
    // ...but found once the lamps are collected again.
    lights->RefreshLights();
    Seconds(0.5f);
    EXPECT_NEAR(late.intensity(), settings.lowBeamIntensity, 1e-3f);

    // One gone and one knocked off the car: the others still follow their switches.
    engine::Engine::Destroy(&high->gameObject());
    engine::GameObject& offCar = head->gameObject();
    offCar.transform().SetParent(nullptr);
    lights->lowBeamHeadLightsOn = false;
    Seconds(0.5f);
    EXPECT_NEAR(late.intensity(), 0.0f, 1e-3f);
    // The detached lamp keeps its last brightness, because the switch turned off above no longer
    // reaches it.
    EXPECT_NEAR(head->intensity(), settings.lowBeamIntensity, 1e-3f) << "no longer the car's";
}

TEST_F(VehicleLightsTest, BeamsAndBrakeLightsFollowTheirSwitchesAndThePedal) {
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), 0.0f, 1e-3f);
    EXPECT_NEAR(brake->intensity(), 0.0f, 1e-3f);

    lights->highBeamHeadLightsOn = true;
    driver->inputs.brakeInput = 1.0f;
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), settings.lowBeamIntensity, 1e-3f); // the high beams light the low ones too
    EXPECT_NEAR(high->intensity(), settings.highBeamIntensity, 1e-3f);
    // The low beams are lit as well, so the brake level has to win over the weaker tail light that
    // the same lamp shows.
    EXPECT_NEAR(brake->intensity(), settings.brakeLightIntensity, 1e-3f);

    lights->headlightColor = {1, 0.9f, 0.5f, 1};
    // One frame is enough, since the colour is taken over directly and does not fade.
    Frames(1);
    EXPECT_EQ(head->color, lights->headlightColor);
}

TEST_F(VehicleLightsTest, IndicatorsBlinkAndHazardsLightBothSides) {
    lights->indicatorsLeft = true;
    int litFrames = 0, frames = 0, rightLit = 0;
    // At 60 frames a second this counts about 60 lit frames out of 120. The tolerance of 3 covers
    // a blink that starts or ends part way through the window.
    for (; frames < 120; ++frames) { // two seconds
        Frames(1);
        if (left->intensity() > 0.0f) ++litFrames;
        if (right->intensity() > 0.0f) ++rightLit;
    }
    EXPECT_NEAR(litFrames, frames / 2, 3); // lit half of the time
    EXPECT_EQ(rightLit, 0);
    // Switched off first, so that a lit left lamp can only be due to the hazards.
    lights->indicatorsLeft = false;
    lights->indicatorsAll = true;
    bool bothSeen = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Both must be lit in the same frame, so sides that take turns would not pass.
        bothSeen = bothSeen || (left->intensity() > 0.0f && right->intensity() > 0.0f);
    }
    EXPECT_TRUE(bothSeen);
}

// The lamps read the shared settings once a frame: settings installed while they run (a reload)
// are followed from the next frame, and going back to none brings back the defaults.
TEST_F(VehicleLightsTest, LampsFollowSettingsInstalledWhileTheyRun) {
    lights->lowBeamHeadLightsOn = true;
    lights->indicatorsAll = true;
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), settings.lowBeamIntensity, 1e-3f);

    auto reloaded = std::make_shared<carkit::VehicleSettings>();
    reloaded->lowBeamIntensity = 2.0f;
    reloaded->tailLightIntensity = 0.6f;
    reloaded->indicatorIntensity = 0.5f;
    reloaded->indicatorBlinkSeconds = 10.0f;  // lit for the whole first ten seconds
    carkit::VehicleSettings::SetInstance(reloaded);
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), 2.0f, 1e-3f);
    // With the pedal released and the low beams on, the brake lamp serves as a tail light and
    // takes that level.
    EXPECT_NEAR(brake->intensity(), 0.6f, 1e-3f);
    // Compared exactly, unlike the beams, because an indicator jumps to its level instead of
    // approaching it.
    EXPECT_EQ(left->intensity(), 0.5f);
    EXPECT_EQ(right->intensity(), 0.5f);

    // Also takes the shared settings away again, so they do not carry over into later tests.
    carkit::VehicleSettings::SetInstance(nullptr);
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), settings.lowBeamIntensity, 1e-3f);
    EXPECT_NEAR(brake->intensity(), settings.tailLightIntensity, 1e-3f);
}

TEST_F(VehicleLightsTest, ABrokenLampStaysDarkUntilRepaired) {
    lights->lowBeamHeadLightsOn = true;
    // Strength runs from 100 to 90 here, which the lamp survives, and then to 90 - 60 = 30, which
    // breaks it.
    head->OnCollision(10.0f);
    EXPECT_FALSE(head->broken());
    head->OnCollision(60.0f); // strength 30 is below the break point
    EXPECT_TRUE(head->broken());
    Seconds(1.0f);
    // Exactly zero with the low beam switch still on: being broken overrides the switch.
    EXPECT_EQ(head->intensity(), 0.0f);
    head->OnRepair();
    EXPECT_FLOAT_EQ(head->strength(), head->maxStrength);
    // Repair restores the strength at once, but the light still needs time to come up.
    Seconds(1.0f);
    EXPECT_NEAR(head->intensity(), settings.lowBeamIntensity, 1e-3f);
}

} // namespace
} // namespace carkit_test
