#pragma once
#include <functional>

namespace engine {
class GameObject;
}
class SK_OptionsManager;

namespace game {

// Fills an options screen (the main menu's) or the race's pause panel with the options controls and
// their SK_OptionsManager, put on `parent` itself so it shows the stored options whenever the
// screen opens. Object paths below the parent:
//   Quality/Low, Quality/Med, Quality/High, Quality/Ultra          (toggles, one on)
//   Controller/Touchscreen, Controller/Accelerometer, Controller/Joystick
//   DrawDistance (slider, 50..1000 m), MasterVolume, MusicVolume, VoiceVolume (sliders, 0..1),
//     each with Value/Text reading it out
//   PostProcessing, Shadows, CameraOffset, CameraLookBack          (toggles)
//   Back (button, only when `onBack` is given)
// Hooks of the new objects run once the whole panel exists.
SK_OptionsManager& BuildOptionsPanel(engine::GameObject& parent, std::function<void()> onBack = {});

} // namespace game
