/*
 * Checks an options panel in both directions: opening it loads the stored preferences into the
 * controls assigned to it, and its setters take a control, store its state and raise
 * OnOptionsChanged. The fixture counts those events in `changes`, and Sent() lists the analytics
 * events. Tests put a control into its state quietly and then call the setter themselves, so that
 * one call is measured. Preferences last from row to row within a test, so the order of several
 * tables matters.
 */
#include "core/SK_OptionsManager.h"

#include "core/SK_GameplayManager.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/core/AssetFolder.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A panel object with the manager and the controls that a test asks for, each named as the scene
// names it; the hooks run once it is all in place.
class OptionsPanelTest : public shell_tests::ShellTest {
protected:
    // The quality level belongs to the whole engine, so it is reset before each test. Subscribing
    // here is safe for the counter, as the members below are initialised before this body runs.
    OptionsPanelTest() {
        render::QualitySettings::Reset();
        changedId = SK_OptionsManager::OnOptionsChanged.Subscribe([this] { ++changes; });
    }
    // The event is static and outlives the fixture, while its handler captures `this`, so the
    // handler has to be removed here.
    ~OptionsPanelTest() override { (void)SK_OptionsManager::OnOptionsChanged.Unsubscribe(changedId); }

    // The name matters: SetQuality and SetControllerType tell by the toggle's object name which
    // option is meant.
    ui::Toggle& MakeToggle(const std::string& name) {
        return engine::GameObject::Create(name, &panel.transform()).AddComponent<ui::Toggle>();
    }
    ui::Slider& MakeSlider(const std::string& name, float max) {
        // The maximum is raised before a test sets a value, so that one such as 800 fits the
        // slider's range.
        auto& slider = engine::GameObject::Create(name, &panel.transform()).AddComponent<ui::Slider>();
        slider.SetMaxValue(max);
        return slider;
    }
    // Analytics events sent so far, as "name parameter=value".
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& e : services::CloudClient::Default().events())
            out.push_back(e.name + " " + e.parameterName + "=" + e.parameterValue);
        return out;
    }
    // Called first by the tests that expect analytics events in Sent().
    void WithAnalytics() { engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>(); }

    core_testing::AssetFolder assets; // the default settings
    // Declaration order counts here: the panel must exist before the manager component is added to
    // it on the next line.
    engine::GameObject& panel = engine::GameObject::Create("Options");
    SK_OptionsManager& options = panel.AddComponent<SK_OptionsManager>();
    int changes = 0;
    int changedId = 0;
};

TEST_F(OptionsPanelTest, OpeningShowsTheStoredOptionsWithoutStoringOrRaisingAnything) {
    // Closed while the controls are assigned, so that each SetActive(true) in the loop is a
    // complete opening with the controls in place.
    panel.SetActive(false);
    options.touch = &MakeToggle("Touchscreen");
    options.tilt = &MakeToggle("Accelerometer");
    options.joystick = &MakeToggle("Joystick");
    options.low = &MakeToggle("Low");
    options.high = &MakeToggle("High");
    options.drawDistance = &MakeSlider("DrawDistance", 1000.0f);
    options.musicVolume = &MakeSlider("MusicVolume", 1.0f);
    options.cameraLookBack = &MakeToggle("CameraLookBack");
    options.PP = &MakeToggle("PP");
    // Counts notifications from the controls. Opening must set them quietly, or their listeners
    // would treat loading as a change by the player.
    int notified = 0;
    for (ui::Toggle* t : {options.touch.Get(), options.low.Get(), options.high.Get(), options.cameraLookBack.Get()})
        t->onValueChanged.AddListener([&](bool) { ++notified; });
    options.drawDistance->onValueChanged.AddListener([&](float) { ++notified; });

    // Rows build on each other. ControllerType 2 has no toggle, so touch stays on from the first
    // row, and the 800 stored by the third row is still the draw distance in the fourth.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        int quality;
        bool touch, tilt, joystick, low, high;
        float drawDistance, music;
        bool lookBack;
    } cases[] = {
        {"nothing stored", {}, 2, true, false, false, false, true, 350.0f, 1.0f, true},
        {"steering wheel keeps the scene's toggles", {{"ControllerType", 2}, {"CameraLookBack", 0}}, 0, true, false,
         false, true, false, 350.0f, 1.0f, false},
        {"joystick, far", {{"ControllerType", 3}, {"DrawDistance", 800}}, 2, false, false, true, false, true, 800.0f,
         1.0f, false},
        {"ultra, which has no toggle here, switches the others off", {{"ControllerType", 1}}, 3, false, true, false,
         false, false, 800.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only adds or overwrites keys. CameraLookBack is stored as 0 in the second row and
        // therefore stays off in the later ones.
        for (const auto& [key, value] : c.stored) prefs::Prefs::SetInt(key, value);
        // The low and high toggles follow the engine's level and not a stored key: 0 shows low, 2
        // shows high and 3 shows neither.
        ASSERT_TRUE(render::QualitySettings::SetQualityLevel(c.quality));
        panel.SetActive(true);
        EXPECT_EQ(options.touch->isOn(), c.touch);
        EXPECT_EQ(options.tilt->isOn(), c.tilt);
        EXPECT_EQ(options.joystick->isOn(), c.joystick);
        EXPECT_EQ(options.low->isOn(), c.low);
        EXPECT_EQ(options.high->isOn(), c.high);
        EXPECT_EQ(options.drawDistance->value(), c.drawDistance);
        EXPECT_EQ(options.musicVolume->value(), c.music);
        EXPECT_EQ(options.cameraLookBack->isOn(), c.lookBack);
        // No row stores PP, so this is its default: off, whereas the look-back toggle is on by
        // default.
        EXPECT_FALSE(options.PP->isOn());
        // Closing makes the next row's activation an opening again, which is when the preferences
        // are read.
        panel.SetActive(false);
    }
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(changes, 0);
    // The slider showed 1.0 as a default, and showing a default must not write it to the
    // preferences.
    EXPECT_FALSE(prefs::Prefs::HasKey("MusicVolume"));
}

TEST_F(OptionsPanelTest, QualityTogglesStoreAndSetTheLevelByNameOnlyWhenSwitchedOn) {
    WithAnalytics();
    // Rows run in order and keep what came before. "Med" switched off leaves Ultra's 3 alone and
    // stays silent. "Foo" names no level, so 3 stays too, but being switched on it still raises
    // the event and is sent.
    struct Case {
        const char* name;
        bool on;
        int stored;  // -1: nothing stored
        int level;   // the engine's level afterwards
        int changes; // events raised
        bool sent;
    } cases[] = {
        {"Low", true, 0, 0, 1, true},   {"Ultra", true, 3, 3, 1, true},  {"Med", false, 3, 3, 0, false},
        {"Foo", true, 3, 3, 1, true},   {"Med", true, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.on ? " on" : " off"));
        ui::Toggle& toggle = MakeToggle(c.name);
        // SetQuality reads the state from the toggle itself, so it is set first, and quietly.
        toggle.SetIsOnWithoutNotify(c.on);
        changes = 0;
        // Clears earlier events, so Sent() holds just what this one call sent.
        services::CloudClient::Default().Reset();
        options.SetQuality(toggle);
        EXPECT_EQ(prefs::Prefs::GetInt("QualityLevel", -1), c.stored);
        EXPECT_EQ(render::QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(Sent(), c.sent ? std::vector<std::string>{std::string("QualitySelected Quality=") + c.name}
                                 : std::vector<std::string>{});
    }
}

TEST_F(OptionsPanelTest, ControllerTogglesStoreTheirTypeAndSwitchTheOthersQuietly) {
    options.touch = &MakeToggle("Touchscreen");
    options.tilt = &MakeToggle("Accelerometer");
    options.joystick = &MakeToggle("Joystick");
    // The wheel and the gamepad toggle are not assigned to the manager, which knows them only as
    // the argument of the call.
    ui::Toggle& wheel = MakeToggle("SteeringWheel");
    ui::Toggle& other = MakeToggle("Gamepad");
    int notified = 0;
    for (ui::Toggle* t : {options.touch.Get(), options.tilt.Get(), options.joystick.Get()})
        t->onValueChanged.AddListener([&](bool) { ++notified; });
    // Touch starts on, so the first row proves that choosing the joystick switches another toggle
    // off.
    options.touch->SetIsOnWithoutNotify(true);

    // The stored type carries over: joystick writes 3, tilt writes 1, the wheel writes 2, and the
    // unknown name leaves that 2 in place. The tilt toggle stays on through the last two rows
    // because neither of them has an assigned toggle to show instead.
    struct Case {
        ui::Toggle* toggle;
        int stored;
        bool touch, tilt, joystick;
        int changes;
    } cases[] = {
        {options.joystick.Get(), 3, false, false, true, 1},
        {options.tilt.Get(), 1, false, true, false, 1},
        {&wheel, 2, false, true, false, 1},  // the wheel has no toggle of its own to show
        {&other, 2, false, true, false, 1},  // an unknown name stores nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle->gameObject().name());
        changes = 0;
        // A group would have switched the toggle on before calling. SetControllerType ignores a
        // toggle that is off, as the end of this test shows.
        c.toggle->SetIsOnWithoutNotify(true);
        options.SetControllerType(*c.toggle);
        EXPECT_EQ(prefs::Prefs::GetInt("ControllerType", -1), c.stored);
        EXPECT_EQ(options.touch->isOn(), c.touch);
        EXPECT_EQ(options.tilt->isOn(), c.tilt);
        EXPECT_EQ(options.joystick->isOn(), c.joystick);
        EXPECT_EQ(changes, c.changes);
    }
    // The toggle a group switches off calls too, and changes nothing.
    changes = 0;
    options.touch->SetIsOnWithoutNotify(false);
    options.SetControllerType(*options.touch);
    // Still the wheel's 2, although touch was the toggle passed in.
    EXPECT_EQ(prefs::Prefs::GetInt("ControllerType", -1), 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(notified, 0);
}

TEST_F(OptionsPanelTest, SlidersStoreTheirValueAndVoiceTellsOnlyARace) {
    // `whole` picks the type the value is read back as. The draw distance is kept as an int with
    // its fraction cut, so 349.9 becomes 349 and 0.4 becomes 0, while the volumes are kept as
    // floats.
    struct Case {
        const char* key;
        // Lambdas without captures convert to plain function pointers, so each row can call a
        // different setter.
        void (*setter)(SK_OptionsManager&, ui::Slider&);
        float value;
        bool whole;
        float stored;
        int changes;
    } cases[] = {
        {"DrawDistance", [](SK_OptionsManager& o, ui::Slider& c) { o.SetDrawDistance(c); }, 349.9f, true, 349.0f, 1},
        {"DrawDistance", [](SK_OptionsManager& o, ui::Slider& c) { o.SetDrawDistance(c); }, 0.4f, true, 0.0f, 1},
        {"MasterVolume", [](SK_OptionsManager& o, ui::Slider& c) { o.SetMasterVolume(c); }, 0.25f, false, 0.25f, 1},
        {"MusicVolume", [](SK_OptionsManager& o, ui::Slider& c) { o.SetMusicVolume(c); }, 0.5f, false, 0.5f, 1},
        {"PhotonVoiceChat", [](SK_OptionsManager& o, ui::Slider& c) { o.SetPhotonVoiceChat(c); }, 0.3f, false, 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        // One wide range serves all rows; with a maximum of 1 the 349.9 would not fit.
        ui::Slider& slider = MakeSlider(c.key, 1000.0f);
        slider.SetValueWithoutNotify(c.value);
        changes = 0;
        c.setter(options, slider);
        // The fallback of -1 matches no expected value, so a key that was never written fails the
        // check.
        const float stored = c.whole ? static_cast<float>(prefs::Prefs::GetInt(c.key, -1))
                                     : prefs::Prefs::GetFloat(c.key, -1.0f);
        EXPECT_FLOAT_EQ(stored, c.stored);
        EXPECT_EQ(changes, c.changes);
    }
    // The voice row above raised no event because there was no gameplay manager. With one in the
    // scene the same setter raises it once.
    engine::GameObject::Create("Gameplay Manager").AddComponent<SK_GameplayManager>();
    ui::Slider& voice = MakeSlider("VoiceVolume", 1.0f);
    voice.SetValueWithoutNotify(0.7f);
    changes = 0;
    options.SetPhotonVoiceChat(voice);
    EXPECT_EQ(changes, 1);
    // The getter finds the value although this slider has another name than before, so the storage
    // key does not come from the control.
    EXPECT_FLOAT_EQ(SK_OptionsManager::GetVoiceVolume(), 0.7f);
}

TEST_F(OptionsPanelTest, SwitchesStoreOneOrZeroAndSendTheirStatus) {
    WithAnalytics();
    // The analytics name is listed apart from the storage key because they can differ:
    // CameraOffset is stored, CameraOffsetAnimation is sent.
    struct Case {
        const char* key;
        void (*setter)(SK_OptionsManager&, ui::Toggle&);
        bool (*read)();
        const char* event;
    } cases[] = {
        {"CameraOffset", [](SK_OptionsManager& o, ui::Toggle& c) { o.SetCameraOffset(c); },
         &SK_OptionsManager::GetCameraOffset, "CameraOffsetAnimation"},
        {"CameraLookBack", [](SK_OptionsManager& o, ui::Toggle& c) { o.SetCameraLookBack(c); },
         &SK_OptionsManager::GetCameraLookBack, "CameraLookBackAnimation"},
        {"PP", [](SK_OptionsManager& o, ui::Toggle& c) { o.SetPP(c); }, &SK_OptionsManager::GetPP,
         "PostProcessEffects"},
        {"Shadows", [](SK_OptionsManager& o, ui::Toggle& c) { o.SetShadows(c); }, &SK_OptionsManager::GetShadows,
         "Shadows"},
    };
    for (const Case& c : cases) {
        // On goes first, so that switching off has to overwrite a stored 1.
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.key) + (on ? " on" : " off"));
            ui::Toggle& toggle = MakeToggle(c.key);
            toggle.SetIsOnWithoutNotify(on);
            services::CloudClient::Default().Reset();
            changes = 0;
            c.setter(options, toggle);
            // With -1 as the fallback, a stored 0 can be told from nothing stored at all.
            EXPECT_EQ(prefs::Prefs::GetInt(c.key, -1), on ? 1 : 0);
            EXPECT_EQ(c.read(), on);
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(Sent(), std::vector<std::string>{std::string(c.event) + " Status=" + (on ? "On" : "Off")});
        }
    }
}

TEST_F(OptionsPanelTest, OnlyOneReadsAsTrueForAStoredSwitch) {
    // The rows for 2 and -1 tell a comparison with 1 from a test for non-zero, which would read
    // both as true.
    struct Case {
        int stored;
        bool reads;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs::Prefs::SetInt("Shadows", c.stored);
        EXPECT_EQ(SK_OptionsManager::GetShadows(), c.reads);
    }
}

TEST_F(OptionsPanelTest, InstanceIsTheActivePanel) {
    EXPECT_EQ(SK_OptionsManager::Instance(), &options);
    engine::Engine::Destroy(&panel);
    // Once this frame has run, `panel` and `options` refer to destroyed objects, so only the
    // static accessor is used afterwards.
    Frames(1);
    EXPECT_EQ(SK_OptionsManager::Instance(), nullptr);
}

} // namespace
