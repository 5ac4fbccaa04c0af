/*
 * Builds the options controls under one parent and ties each to a setter of the SK_OptionsManager
 * on that parent. The link runs both ways: Wire makes a control call the manager when it changes
 * and returns a handle to the control, which BuildOptionsPanel stores in the manager's matching
 * field. All of this happens with activation suspended, so the fields are filled before the hooks
 * of the new objects run.
 */
#include "game/MenuOptionsPanel.h"

#include "core/SK_OptionsManager.h"
#include "game/UiBuild.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

#include <string>

namespace game {
namespace {

// The ends of the draw distance slider. The header quotes the same range, so change both together.
constexpr float kNearestDrawMetres = 50.0f;
constexpr float kFarthestDrawMetres = 1000.0f;

using ToggleSetter = void (SK_OptionsManager::*)(ui::Toggle&);
using SliderSetter = void (SK_OptionsManager::*)(ui::Slider&);

// The control calls the panel's setter with itself; handles, so a change after either is gone does nothing.
engine::Ref<ui::Toggle> Wire(ui::Toggle& toggle, SK_OptionsManager& options, ToggleSetter setter) {
    // The new value is dropped and the setter gets the toggle itself. Nothing is filtered here, so
    // a toggle reporting that it went off calls the setter too.
    toggle.onValueChanged.AddListener(
        [options = engine::Ref<SK_OptionsManager>(&options), self = engine::Ref<ui::Toggle>(&toggle), setter](bool) {
            if (options && self) (options.Get()->*setter)(*self);
        });
    return engine::Ref<ui::Toggle>(&toggle);
}

// The slider twin of the function above. The setter's parameter type keeps the two apart, so
// passing a toggle setter with a slider does not compile.
engine::Ref<ui::Slider> Wire(ui::Slider& slider, SK_OptionsManager& options, SliderSetter setter) {
    slider.onValueChanged.AddListener(
        [options = engine::Ref<SK_OptionsManager>(&options), self = engine::Ref<ui::Slider>(&slider), setter](float) {
            if (options && self) (options.Get()->*setter)(*self);
        });
    return engine::Ref<ui::Slider>(&slider);
}

// Toggles of which exactly one is on.
ui::ToggleGroup& Choice(const std::string& name, engine::GameObject& parent) {
    // The node holds the group component and also serves as parent of the toggles, which are given
    // the group when they are made.
    return UiBuild::Node(name, parent).AddComponent<ui::ToggleGroup>();
}

} // namespace

SK_OptionsManager& BuildOptionsPanel(engine::GameObject& parent, std::function<void()> onBack) {
    engine::Engine& engine = engine::Engine::Get();
    // Holds back the hooks until ResumeActivation below; keep every path through this function
    // reaching that call.
    engine.SuspendActivation();
    auto& options = parent.AddComponent<SK_OptionsManager>();

    // All four toggles share SetQuality, which can tell them apart only by the toggle it receives.
    // Each must therefore be stored in its own field: a change of "High" passes the very toggle
    // that `high` refers to.
    ui::ToggleGroup& quality = Choice("Quality", parent);
    options.low = Wire(UiBuild::Toggle("Low", quality.gameObject(), "Low", &quality), options,
                       &SK_OptionsManager::SetQuality);
    options.med = Wire(UiBuild::Toggle("Med", quality.gameObject(), "Medium", &quality), options,
                       &SK_OptionsManager::SetQuality);
    options.high = Wire(UiBuild::Toggle("High", quality.gameObject(), "High", &quality), options,
                        &SK_OptionsManager::SetQuality);
    options.ultra = Wire(UiBuild::Toggle("Ultra", quality.gameObject(), "Ultra", &quality), options,
                         &SK_OptionsManager::SetQuality);

    // Object names and captions differ here: "Accelerometer" is the path, "Tilt" the text on
    // screen. A caption can change freely, but a new name would break lookups by path.
    ui::ToggleGroup& controller = Choice("Controller", parent);
    options.touch = Wire(UiBuild::Toggle("Touchscreen", controller.gameObject(), "Touch", &controller), options,
                         &SK_OptionsManager::SetControllerType);
    options.tilt = Wire(UiBuild::Toggle("Accelerometer", controller.gameObject(), "Tilt", &controller), options,
                        &SK_OptionsManager::SetControllerType);
    options.joystick = Wire(UiBuild::Toggle("Joystick", controller.gameObject(), "Joystick", &controller), options,
                            &SK_OptionsManager::SetControllerType);

    // No starting value is given to this or the other controls; showing the stored options is left
    // to the manager.
    options.drawDistance =
        Wire(UiBuild::Slider("DrawDistance", parent, "Draw distance", kNearestDrawMetres, kFarthestDrawMetres, true),
             options, &SK_OptionsManager::SetDrawDistance);
    options.masterVolume = Wire(UiBuild::Slider("MasterVolume", parent, "Volume", 0.0f, 1.0f, false), options,
                                &SK_OptionsManager::SetMasterVolume);
    options.musicVolume = Wire(UiBuild::Slider("MusicVolume", parent, "Music", 0.0f, 1.0f, false), options,
                               &SK_OptionsManager::SetMusicVolume);
    options.voiceVolumeSlider = Wire(UiBuild::Slider("VoiceVolume", parent, "Voice chat", 0.0f, 1.0f, false),
                                     options, &SK_OptionsManager::SetPhotonVoiceChat);

    // These toggles are given no group, so each can be on or off independently of the others.
    options.PP = Wire(UiBuild::Toggle("PostProcessing", parent, "Effects"), options, &SK_OptionsManager::SetPP);
    options.shadows = Wire(UiBuild::Toggle("Shadows", parent, "Shadows"), options, &SK_OptionsManager::SetShadows);
    options.cameraOffset = Wire(UiBuild::Toggle("CameraOffset", parent, "Dynamic camera"), options,
                                &SK_OptionsManager::SetCameraOffset);
    options.cameraLookBack = Wire(UiBuild::Toggle("CameraLookBack", parent, "Look back in reverse"), options,
                                  &SK_OptionsManager::SetCameraLookBack);

    if (onBack) UiBuild::Button("Back", parent, "Back", std::move(onBack));
    // Resuming any earlier would let the manager's hooks run while some of its control handles
    // were still empty.
    engine.ResumeActivation();
    return options;
}

} // namespace game
