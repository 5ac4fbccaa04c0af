/*
 * Checks that each control of the options screen writes its value to the preferences at once, and
 * that a new engine reading the same file shows and applies it again. The fixture owns a temporary
 * folder holding one preference file, which is opened, dropped and opened again to stand for a
 * restart. A table pairs each control with one check on the stored value and one on the screen,
 * and both are used again after the restart. The last test uses the same options inside a race,
 * where the camera has to follow them without a reload.
 */
#include "game/MenuOptionsPanel.h"

#include "core/SK_OptionsManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "platform/engine/GameObject.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/support/SavedStore.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"
#include "tests/game/GameTest.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using ui::UiDriver;

// Paths are relative to the menu's options screen, so the panel inside a race cannot be reached
// through this. The control is looked up on each call, which lets the table's checks find the new
// screen after a restart.
ui::Toggle& ToggleAt(const std::string& path) {
    return *UiDriver::Find("Canvas/Options/" + path)->GetComponent<ui::Toggle>();
}
ui::Slider& SliderAt(const std::string& path) {
    return *UiDriver::Find("Canvas/Options/" + path)->GetComponent<ui::Slider>();
}

// The options screen on a canvas, over a preference file that a "restart" opens again.
class OptionsPanelRoundTrip : public game_testing::GameTest {
protected:
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    // A failure is added without being fatal because a constructor cannot use ASSERT. The quality
    // settings are global to the process and are reset so that an earlier test's level does not
    // carry over.
    OptionsPanelRoundTrip() {
        char pattern[] = "/tmp/ds-options-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        folder = pattern;
        render::QualitySettings::Reset();
        OpenStore();
    }
    // The store is dropped before the folder that holds its file is deleted. The error code
    // overload keeps a failed removal from throwing out of the destructor.
    ~OptionsPanelRoundTrip() override {
        prefs::Prefs::Use(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Uses the same path each time, so a second call reads what the first store wrote.
    void OpenStore() { prefs::Prefs::Use(std::make_unique<prefs::SqlitePreferenceStore>(folder / "prefs.db")); }
    // A new process: the store read back from its file, the engine at its default quality, a fresh screen.
    void Restart() {
        // Assigning the new engine directly would build it while the old one was still alive, so
        // the old one is destroyed first. The store is opened before the screen is built, because
        // the screen and the quality applier take their values from it.
        engine.reset();
        prefs::Prefs::Use(nullptr);
        render::QualitySettings::Reset();
        engine = std::make_unique<engine::Engine>();
        OpenStore();
        BuildScreen();
    }
    // The quality applier sits on the main camera, which is how a stored draw distance reaches
    // that camera's far clip plane. Tests call this themselves, so the race test can go without
    // it.
    void BuildScreen() {
        auto& camera = engine::GameObject::Create("Menu Camera");
        camera.SetTag(render::Camera::kMainCameraTag);
        camera.AddComponent<render::Camera>();
        camera.AddComponent<SK_QualitySettingsApplier>();
        auto& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<ui::Canvas>();
        auto& screen = engine::GameObject::Create("Options", &canvas.transform());
        game::BuildOptionsPanel(screen, [this] { ++backs; });
        Frames(1);
    }

    std::filesystem::path folder;
    int backs = 0;
};

TEST_F(OptionsPanelRoundTrip, EveryChangeIsStoredAtOnceAndShownAfterARestart) {
    BuildScreen();
    struct Case {
        const char* path;
        // NaN works as the marker because it can never be a real slider position.
        float slider;      // NaN: the control is a toggle, clicked
        const char* key;
        std::function<bool()> stored;
        std::function<bool()> shown;
    };
    // The fallback of -1 makes an absent key fail, even for CameraLookBack, whose expected value
    // is 0. The draw distance is rounded to a whole number: 500.7 is stored as 501, where cutting
    // off would give 500. CameraLookBack is the toggle that starts on, so its single click turns
    // it off. The voice slider is stored under a key that differs from its control's name.
    const Case cases[] = {
        {"Quality/Low", NAN, "QualityLevel", [] { return prefs::Prefs::GetInt("QualityLevel", -1) == 0; },
         [] { return ToggleAt("Quality/Low").isOn() && !ToggleAt("Quality/High").isOn(); }},
        {"DrawDistance", 500.7f, "DrawDistance", [] { return prefs::Prefs::GetInt("DrawDistance", -1) == 501; },
         [] { return SliderAt("DrawDistance").value() == 501.0f; }},
        {"MusicVolume", 0.25f, "MusicVolume", [] { return prefs::Prefs::GetFloat("MusicVolume", -1) == 0.25f; },
         [] { return SliderAt("MusicVolume").value() == 0.25f; }},
        {"MasterVolume", 0.5f, "MasterVolume", [] { return prefs::Prefs::GetFloat("MasterVolume", -1) == 0.5f; },
         [] { return SliderAt("MasterVolume").value() == 0.5f; }},
        {"VoiceVolume", 0.75f, "PhotonVoiceChat", [] { return prefs::Prefs::GetFloat("PhotonVoiceChat", -1) == 0.75f; },
         [] { return SliderAt("VoiceVolume").value() == 0.75f; }},
        {"Controller/Joystick", NAN, "ControllerType", [] { return prefs::Prefs::GetInt("ControllerType", -1) == 3; },
         [] {
             return ToggleAt("Controller/Joystick").isOn() && !ToggleAt("Controller/Touchscreen").isOn();
         }},
        {"Shadows", NAN, "Shadows", [] { return prefs::Prefs::GetInt("Shadows", -1) == 1; },
         [] { return ToggleAt("Shadows").isOn(); }},
        {"PostProcessing", NAN, "PP", [] { return prefs::Prefs::GetInt("PP", -1) == 1; },
         [] { return ToggleAt("PostProcessing").isOn(); }},
        {"CameraOffset", NAN, "CameraOffset", [] { return prefs::Prefs::GetInt("CameraOffset", -1) == 1; },
         [] { return ToggleAt("CameraOffset").isOn(); }},
        {"CameraLookBack", NAN, "CameraLookBack", [] { return prefs::Prefs::GetInt("CameraLookBack", -1) == 0; },
         [] { return !ToggleAt("CameraLookBack").isOn(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = std::string("Canvas/Options/") + c.path;
        // NaN is unequal even to itself, so this needs isnan and not a comparison.
        if (std::isnan(c.slider))
            ASSERT_TRUE(UiDriver::Click(path)) << log.Dump();
        else
            ASSERT_TRUE(UiDriver::SetSlider(path, c.slider)) << log.Dump();
        EXPECT_TRUE(c.stored());
        // On disk already.
        EXPECT_TRUE(testing_support::SavedStore(folder / "prefs.db")->HasKey(c.key));
    }
    Restart();
    // The player opens the screen once the menu is up.
    UiDriver::Find("Canvas/Options")->SetActive(false);
    // Switching the screen off and on makes it take its values up again as it is shown, the way a
    // player meets it.
    UiDriver::Find("Canvas/Options")->SetActive(true);
    // The restart reset the engine to its default quality, so level 0 can only have come from the
    // stored choice.
    EXPECT_EQ(render::QualitySettings::GetQualityLevel(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after the restart: ") + c.path);
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(c.shown());
    }
    // This camera was created after the restart and no slider was moved since, so its range comes
    // from the file.
    EXPECT_FLOAT_EQ(render::Camera::main()->farClipPlane, 501.0f);
}

TEST_F(OptionsPanelRoundTrip, BackIsOfferedWhenTheScreenHasSomewhereToGo) {
    BuildScreen();
    ASSERT_TRUE(UiDriver::Click("Canvas/Options/Back"));
    EXPECT_EQ(backs, 1);
    // The store is new and empty here, so this is the default draw distance, shown with one
    // decimal.
    EXPECT_EQ(UiDriver::TextOf("Canvas/Options/DrawDistance/Value"), "350.0");
}

TEST_F(OptionsPanelRoundTrip, ThePausePanelOfARaceCarriesTheOptionsAndTheCameraFollowsThem) {
    StartRace();
    ASSERT_TRUE(UiDriver::Click("HUD Canvas/GamePlayPanel/PauseButton")) << log.Dump();
    Frames(1);
    // No frame runs between the slider and the checks, so both the stored value and the camera's
    // range change inside the slider event.
    ASSERT_TRUE(UiDriver::SetSlider("HUD Canvas/OptionsPanel/Options/DrawDistance", 200.0f)) << log.Dump();
    EXPECT_EQ(prefs::Prefs::GetInt("DrawDistance", -1), 200);
    ASSERT_NE(render::Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(render::Camera::main()->farClipPlane, 200.0f);
    ASSERT_TRUE(UiDriver::Click("HUD Canvas/OptionsPanel/Options/CameraOffset"));
    // Looked up on the main camera itself, because the offset option acts on the chase camera's
    // component there.
    const auto* chase = render::Camera::main()->GetComponent<carkit::VehicleCamera>();
    ASSERT_NE(chase, nullptr);
    EXPECT_TRUE(chase->dynamicThirdPerson);
    // The panel in a race has no Back button, unlike the menu screen, which was given a callback
    // to return with.
    EXPECT_EQ(UiDriver::Find("HUD Canvas/OptionsPanel/Options/Back"), nullptr);
}

} // namespace
