/*
 * Tests the small dashboard and menu widgets, the gas station, the breakable prop and the button
 * label highlighter, each on objects built in the test. The widget tests act on a car registered
 * as the player's, or check what happens while there is none. The station, prop and highlighter
 * tests send trigger, collision or pointer events by hand and step time themselves. Pause state,
 * vehicle settings and the layer table are shared by the whole process, so the tests that change
 * them put them back.
 */
#include "vehicle/VHX_GasStation.h"
#include "vehicle/VHX_Prop.h"
#include "vehicle/VHX_UI_ButtonTextHighlighter.h"
#include "vehicle/VHX_UI_DashboardSlider.h"
#include "vehicle/VHX_UI_SetAudio.h"
#include "vehicle/VHX_UI_SetGearbox.h"
#include "vehicle/VHX_UI_Spoiler.h"

#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/carkit/CarFixture.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_FuelTank.h"

#include <gtest/gtest.h>

namespace {

using carkit::CarController;
using carkit::GearState;

class WidgetTest : public carkit_test::CarTest {
protected:
    CarController& PlayerCar() {
        CarController& car = MakeCar();
        // The widgets take no car from the test, so they can reach this one only through the scene
        // manager. Making a car without registering it leaves them with no player car.
        carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(car);
        return car;
    }
};

TEST_F(WidgetTest, TheDashboardSliderSelectsTheGearOfItsWholeValueWhenThatChanges) {
    CarController& car = PlayerCar();
    car.gearbox.transmissionType = carkit::TransmissionType::AutomaticDNRP;
    auto& object = engine::GameObject::Create("Gear Lever");
    auto& slider = object.AddComponent<ui::Slider>();
    slider.SetMinValue(-1.0f);
    slider.SetMaxValue(5.0f);
    object.AddComponent<VHX_UI_DashboardSlider>();
    Frames(1);
    struct Case {
        float value;
        GearState gear; // what the car is in afterwards
    };
    // The whole part picks the gear: 0 is Drive, 1 Neutral, 2 Reverse and 3 Park. The rows run in
    // order on one car, so each starts in the gear the row before left. 3.0 to 3.7 keeps the whole
    // value 3, and the last row expects the Drive set by -0.5.
    const Case cases[] = {
        {2.9f, GearState::Reverse}, {3.0f, GearState::Park},   {3.7f, GearState::Park},
        {1.2f, GearState::Neutral}, {-0.5f, GearState::Drive}, // cut toward zero: 0
        {4.0f, GearState::Drive},                              // no gear: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider.SetValue(c.value);
        Frames(1);
        EXPECT_EQ(car.gearbox.gearState, c.gear);
    }
    // Moving within one whole number asks for nothing: a gear chosen meanwhile stays.
    slider.SetValue(4.2f);
    // 4.0 and 4.2 both cut to 4, so the next frame sees no change and must leave this Neutral
    // alone.
    car.gearbox.SetGearState(GearState::Neutral);
    Frames(1);
    EXPECT_EQ(car.gearbox.gearState, GearState::Neutral);
}

TEST_F(WidgetTest, TheGearboxDropdownShowsAndSetsThePlayerCarsTransmission) {
    auto& object = engine::GameObject::Create("Gearbox");
    auto& dropdown = object.AddComponent<ui::Dropdown>();
    dropdown.options = {"Automatic", "Automatic DNRP", "Manual"};
    // The dropdown starts on an entry other than the one the new car will show, so the 0 expected
    // later can only come from the widget writing it.
    dropdown.SetValueWithoutNotify(1);
    auto& widget = object.AddComponent<VHX_UI_SetGearbox>();
    EXPECT_EQ(dropdown.value(), 1); // no car: nothing new shown
    // Asked for while there is no car, this choice must be dropped and not kept for later: the car
    // that then appears still shows entry 0.
    widget.GetGearbox(2);
    CarController& car = PlayerCar(); // the change event shows the new car's gearbox
    EXPECT_EQ(widget.currentCarController(), &car);
    EXPECT_EQ(dropdown.value(), 0);
    widget.GetGearbox(2);
    EXPECT_EQ(car.gearbox.transmissionType, carkit::TransmissionType::Manual);
    // Index 3 is one past the last of the three options, so the car must stay in Manual.
    widget.GetGearbox(3);
    EXPECT_EQ(car.gearbox.transmissionType, carkit::TransmissionType::Manual);
}

TEST_F(WidgetTest, TheAudioDropdownPausesAllSoundOnOneOnly) {
    auto& object = engine::GameObject::Create("Audio");
    auto& dropdown = object.AddComponent<ui::Dropdown>();
    dropdown.options = {"On", "Paused", "Other"};
    // Sound is paused before the widget exists, so the entry 1 it shows must come from the
    // listener's state and not from a default.
    audio::AudioListener::SetPause(true);
    auto& widget = object.AddComponent<VHX_UI_SetAudio>();
    EXPECT_EQ(dropdown.value(), 1);
    // 2 follows 1 on purpose: sound is paused at that point, so the last entry has to resume it
    // and cannot pass by doing nothing.
    for (int value : {0, 1, 2}) {
        dropdown.SetValueWithoutNotify(value);
        widget.SetAudio(dropdown);
        EXPECT_EQ(audio::AudioListener::pause(), value == 1);
    }
    // The pause flag is static and outlives the test, so it is cleared for those that follow.
    audio::AudioListener::SetPause(false);
}

TEST_F(WidgetTest, TheSpoilerButtonWithoutAPlayerCarDoesNothing) {
    auto& widget = engine::GameObject::Create("Spoiler 2").AddComponent<VHX_UI_Spoiler>();
    widget.index = 2;
    widget.OnClick();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

class GasStationTest : public carkit_test::CarTest {
protected:
    // Hangs the tank under an addons object below the car, then runs a frame before the fuel is
    // written. The level and the engine flag are set last, so they stand as asked when the tank is
    // returned.
    VHX_FuelTank& Tank(CarController& car, float fuel) {
        auto& addons = engine::GameObject::Create("Addons", &car.transform());
        addons.AddComponent<carkit::VehicleAddons>();
        auto& tank = engine::GameObject::Create("Fuel Tank", &addons.transform()).AddComponent<VHX_FuelTank>();
        Frames(1, 0.02f);
        tank.fuelTankCapacity = fuel;
        tank.stopEngine = false;
        return tank;
    }
};

TEST_F(GasStationTest, ACarIsRefilledOnceAStepWhateverItsCollidersAndOnlyWithADamageComponent) {
    // The same scene is built twice, differing only in the damage component, so a difference in
    // refill can come from nothing else.
    for (bool withDamage : {true, false}) {
        SCOPED_TRACE(withDamage);
        CarController& car = MakeCar();
        car.KillEngine();
        VHX_FuelTank& tank = Tank(car, 10.0f);
        if (withDamage) engine::GameObject::Create("Damage", &car.transform()).AddComponent<VHX_Damage>();
        auto& body = engine::GameObject::Create("Body Collider", &car.transform());
        auto& bumper = engine::GameObject::Create("Bumper Collider", &car.transform());
        auto& pump = engine::GameObject::Create("Pump");
        pump.AddComponent<VHX_GasStation>().refillSpeed = 5.0f;
        Frames(1, 0.02f);
        // Read after the frame has run, so only the two trigger calls lie between the two
        // readings.
        const float before = tank.fuelTankCapacity;
        pump.SendTriggerStay(body.transform()); // two of its colliders in the volume, one step
        pump.SendTriggerStay(bumper.transform());
        // One step adds 5 * 0.02 = 0.1. Refilling once per collider would give 0.2 and fail, and
        // without the damage component nothing may be added.
        EXPECT_NEAR(tank.fuelTankCapacity - before, withDamage ? 5.0f * 0.02f : 0.0f, 1e-5f);
        // Takes the first car out of play before the second pass builds its own.
        car.gameObject().SetActive(false);
    }
}

class PropTest : public testing_support::EngineTest {};

TEST_F(PropTest, AHitOfAHundredBreaksThePropAfterItsDelay) {
    struct Case {
        float impulse;
        float destroyAfter;
        bool breaks;
    };
    // 100 is the lowest impulse that breaks the prop and 99.9 just misses it. A delay of 0 means
    // the prop does not break at all, even at 500, rather than breaking at once.
    const Case cases[] = {{100.0f, 3.0f, true}, {99.9f, 3.0f, false}, {500.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.impulse << " after " << c.destroyAfter);
        auto& prop = engine::GameObject::Create("Cone");
        // The reference turns false when the object is destroyed, so it can still be asked
        // afterwards, which the plain reference above cannot.
        engine::Ref<engine::GameObject> alive(&prop);
        prop.AddComponent<VHX_Prop>().destroyAfterCollision = c.destroyAfter;
        engine::Collision hit;
        hit.impulse = {0.0f, 0.0f, c.impulse};
        prop.SendCollisionEnter(hit);
        // A second hit while the delay is already running must neither fail nor change when the
        // prop goes.
        prop.SendCollisionEnter(hit);
        // The two waits end at 2.9 s and 3.1 s, on either side of the 3 s delay.
        Seconds(2.9f);
        EXPECT_TRUE(alive);
        Seconds(0.2f);
        EXPECT_EQ(static_cast<bool>(alive), !c.breaks);
        // A prop that survived is removed by hand so that it does not stay in the scene for the
        // next case.
        if (alive) engine::Engine::DestroyImmediate(alive.Get());
    }
}

} // namespace

namespace {

class HighlighterTest : public testing_support::EngineTest {};

TEST_F(HighlighterTest, TheLabelEasesTowardTheHighlightWhileHoveredAndIsPlainAgainAtOnceWhenShown) {
    auto& button = engine::GameObject::Create("Button");
    auto& animator = button.AddComponent<anim::Animator>();
    auto& label = engine::GameObject::Create("Text", &button.transform()).AddComponent<ui::Text>("Go");
    label.SetColor({0.5f, 0.5f, 0.5f, 1.0f});
    auto& highlighter = button.AddComponent<VHX_UI_ButtonTextHighlighter>();
    EXPECT_EQ(highlighter.defaultTextColor, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    highlighter.OnPointerEnter({});
    EXPECT_EQ(animator.playCount(), 1);
    Frames(1, 0.05f); // half the way at speed 10
    // The step covers 10 * 0.05 = 0.5 of the remaining distance, so red goes from 0.5 to 0.25 on
    // its way to 0.
    EXPECT_NEAR(label.color().r, 0.25f, 1e-5f);
    // Each frame halves what is left, so after twenty more about 0.25 / 2^20 remains, well inside
    // the tolerance.
    Frames(20, 0.05f);
    EXPECT_NEAR(label.color().r, 0.0f, 1e-5f);
    highlighter.OnPointerExit({});
    Frames(1, 0.05f);
    // Halfway back from 0 to the default 0.5.
    EXPECT_NEAR(label.color().r, 0.25f, 1e-5f);
    highlighter.OnPointerEnter({});
    // The button is hidden while hovered and gets no exit event, so hiding and showing it must
    // clear the hover state. No frame runs before the checks, so the colour has to be reset at
    // once and not eased.
    button.SetActive(false);
    button.SetActive(true);
    EXPECT_FALSE(highlighter.hovering());
    EXPECT_EQ(label.color(), highlighter.defaultTextColor);
}

} // namespace

namespace {

// Gives each test its own vehicle settings and layers. Both live in process-wide state, so the
// destructor clears them even when a test fails.
class PropLayersTest : public testing_support::EngineTest {
protected:
    ~PropLayersTest() override {
        carkit::VehicleSettings::SetInstance(nullptr);
        physics::Layers::Reset();
    }
    // Stores only the two layer names. A name gets a number through AddLayer, which the second
    // test leaves out to make the lookups fail.
    void Settings(const std::string& wheels, const std::string& props) {
        auto settings = std::make_shared<carkit::VehicleSettings>();
        settings->wheelColliderLayer = wheels;
        settings->propLayer = props;
        carkit::VehicleSettings::SetInstance(settings);
    }
    physics::PhysicsWorld world;
};

TEST_F(PropLayersTest, WheelRaysPassThroughThePropsCollidersAndThePropGoesOnItsLayer) {
    const int wheels = physics::Layers::AddLayer("WheelCollider");
    const int props = physics::Layers::AddLayer("Prop");
    Settings("WheelCollider", "Prop");
    auto& prop = engine::GameObject::Create("Cone");
    // The prop is inactive while it is put together, so its component first becomes active when
    // the collider is already there.
    prop.SetActive(false);
    auto& hidden = engine::GameObject::Create("Base", &prop.transform());
    // This child stays inactive after the prop is switched on, so the test also requires that
    // colliders on inactive children are found.
    hidden.SetActive(false);
    auto& base = hidden.AddComponent<physics::BoxCollider>(engine::Vector3::zero(), engine::Vector3::one());
    prop.AddComponent<VHX_Prop>();
    prop.SetActive(true);
    EXPECT_TRUE(base.excludeLayers().Contains(wheels));
    EXPECT_EQ(prop.layer(), props);
}

TEST_F(PropLayersTest, AnUnknownLayerNameChangesNoLayerAndSaysSo) {
    Settings("No Such Wheels", "No Such Props");
    auto& prop = engine::GameObject::Create("Cone");
    prop.SetActive(false);
    auto& box = prop.AddComponent<physics::BoxCollider>(engine::Vector3::zero(), engine::Vector3::one());
    prop.AddComponent<VHX_Prop>();
    prop.SetActive(true);
    // A failed lookup must not be turned into a bit of the mask, so the mask stays empty and the
    // prop stays on layer 0.
    EXPECT_EQ(box.excludeLayers().value, 0u);
    EXPECT_EQ(prop.layer(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no layer named \"No Such Wheels\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no layer named \"No Such Props\""));
}

} // namespace
