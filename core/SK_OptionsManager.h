#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <string_view>

// One options panel (the main menu's options screen, the race's pause panel): shows the stored
// options when it opens and stores every change at once, raising OnOptionsChanged, which the
// quality applier re-applies. The panel holds no state of its own; every control may be absent.
// The controls call the setters with themselves as the argument. Main thread only.
class SK_OptionsManager final : public engine::Script {
public:
    // ---- the option keys and their defaults: listed here once, read by everything that applies them
    static constexpr const char* kControllerType = "ControllerType"; // int 0 touch, 1 tilt, 2 wheel, 3 joystick
    static constexpr const char* kQualityLevel = "QualityLevel";     // int 0 low .. 3 ultra
    static constexpr const char* kDrawDistance = "DrawDistance";     // int, metres
    static constexpr const char* kMasterVolume = "MasterVolume";     // float 0..1
    static constexpr const char* kMusicVolume = "MusicVolume";       // float 0..1
    static constexpr const char* kVoiceVolume = "PhotonVoiceChat";   // float 0..1
    static constexpr const char* kCameraOffset = "CameraOffset";     // bool as int 1/0
    static constexpr const char* kCameraLookBack = "CameraLookBack";
    static constexpr const char* kPP = "PP";
    static constexpr const char* kShadows = "Shadows";

    static int GetControllerType();
    // The stored quality level, -1 when none is stored.
    static int GetQualityLevel();
    static int GetDrawDistance();
    static float GetMasterVolume();
    static float GetMusicVolume();
    static float GetVoiceVolume();
    static bool GetCameraOffset();
    static bool GetCameraLookBack();
    static bool GetPP();
    static bool GetShadows();

    using OptionsChanged = engine::Event<>;
    // Raised after every option change, synchronously.
    static inline OptionsChanged OnOptionsChanged;

    // The cached panel; else the first active one in the loaded scenes; null when there is none.
    static SK_OptionsManager* Instance();

    // ---- scene data
    engine::Ref<ui::Toggle> touch, tilt, joystick;     // controller
    engine::Ref<ui::Toggle> low, med, high, ultra;     // quality, named "Low", "Med", "High", "Ultra"
    engine::Ref<ui::Toggle> PP, shadows;
    engine::Ref<ui::Slider> drawDistance, masterVolume, musicVolume, voiceVolumeSlider;
    engine::Ref<ui::Toggle> cameraOffset, cameraLookBack;

    // By the toggle's object name: "Touchscreen", "Accelerometer", "SteeringWheel", "Joystick".
    // Acts only on the toggle that was switched on (a group's switched-off one also calls).
    void SetControllerType(ui::Toggle& toggle);
    // By the toggle's object name "Low", "Med", "High", "Ultra": stores and sets the quality level.
    // Acts only on the toggle that was switched on.
    void SetQuality(ui::Toggle& toggle);
    void SetDrawDistance(ui::Slider& slider); // the value cut to whole metres
    void SetMasterVolume(ui::Slider& slider);
    void SetMusicVolume(ui::Slider& slider);
    // Stores; tells the appliers only during a race (voice is heard only there).
    void SetPhotonVoiceChat(ui::Slider& slider);
    void SetCameraOffset(ui::Toggle& toggle);
    void SetCameraLookBack(ui::Toggle& toggle);
    void SetPP(ui::Toggle& toggle);
    void SetShadows(ui::Toggle& toggle);
    void OnUpdate();
    void CheckQualityToggles() {}
    // Quits the race when one runs, else the application.
    void QuitGame();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ShowStoredOptions();
    void ShowController(int type);
    void SwitchBool(ui::Toggle& toggle, const char* key, std::string_view event);
    static void Changed();
    static void Send(std::string_view event, std::string_view parameter, std::string_view value);

    static inline engine::Ref<SK_OptionsManager> _instance;
};
