/*
 * Ties the controls of an options panel to stored preferences. The getters read a key with its
 * default; the setters write the key, save, and then raise OnOptionsChanged, in that order, so a
 * listener that reads through the getters sees the new value. Enabling the panel fills the
 * controls silently from the same getters, apart from the quality toggles, which follow the level
 * in effect. Outside the main menu the panel also hides the ad banner while it is enabled.
 */
#include "core/SK_OptionsManager.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_Numbers.h"
#include "core/SK_Prefs.h"
#include "core/SK_Settings.h"
#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/QualitySettings.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace {

// The main menu's build index: its panel leaves the menu's banner alone.
constexpr int kMainMenuBuildIndex = 1;

// Only a stored 1 reads as true; any other number, such as 2 or -1, is false.
bool ReadBool(const char* key, bool fallback) { return prefs::Prefs::GetInt(key, fallback ? 1 : 0) == 1; }

void Set(ui::Toggle* toggle, bool on) {
    // A notifying change would run the control's setter, so merely opening the panel would store
    // options and raise the event.
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

void Set(ui::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}

// The position of the toggle's object name in `names`, -1 when it is none of them.
int NameIndex(const ui::Toggle& toggle, std::initializer_list<std::string_view> names) {
    // The callers store this position as the option's value, so the order of their name lists is
    // part of the saved format: "High" in Low, Med, High, Ultra gives 2. Reordering a list would
    // change the meaning of saved choices.
    int index = 0;
    for (std::string_view name : names) {
        if (toggle.gameObject().name() == name) return index;
        ++index;
    }
    return -1;
}

bool InMainMenu() {
    // Without an engine the answer is false, which is why OnDisabled tests for the engine itself.
    return engine::Engine::Exists() && engine::Engine::Get().GetActiveScene().buildIndex() == kMainMenuBuildIndex;
}

} // namespace

int SK_OptionsManager::GetControllerType() { return prefs::Prefs::GetInt(kControllerType, 0); }
int SK_OptionsManager::GetQualityLevel() { return prefs::Prefs::GetInt(kQualityLevel, -1); }
int SK_OptionsManager::GetDrawDistance() {
    // The default is looked up at each read and not stored, so a changed setting reaches players
    // who never moved the slider.
    return prefs::Prefs::GetInt(kDrawDistance, SK_Settings::Instance().defaultDrawDistance);
}
float SK_OptionsManager::GetMasterVolume() {
    return prefs::Prefs::GetFloat(kMasterVolume, SK_Settings::Instance().defaultAudioVolume);
}
float SK_OptionsManager::GetMusicVolume() {
    return prefs::Prefs::GetFloat(kMusicVolume, SK_Settings::Instance().defaultMusicVolume);
}
float SK_OptionsManager::GetVoiceVolume() {
    return prefs::Prefs::GetFloat(kVoiceVolume, SK_Settings::Instance().defaultAudioVolume);
}
bool SK_OptionsManager::GetCameraOffset() { return ReadBool(kCameraOffset, false); }
bool SK_OptionsManager::GetCameraLookBack() { return ReadBool(kCameraLookBack, true); }
bool SK_OptionsManager::GetPP() { return ReadBool(kPP, SK_Settings::Instance().defaultPP); }
bool SK_OptionsManager::GetShadows() { return ReadBool(kShadows, SK_Settings::Instance().defaultShadows); }

SK_OptionsManager* SK_OptionsManager::Instance() {
    // A failed search leaves the cache null, so the next call searches again.
    if (!_instance && engine::Engine::Exists()) _instance = engine::Engine::FindFirst<SK_OptionsManager>();
    return _instance.Get();
}

void SK_OptionsManager::Changed() { OnOptionsChanged.Raise(); }

void SK_OptionsManager::Send(std::string_view event, std::string_view parameter, std::string_view value) {
    // Without an analytics manager the event is dropped and the option change itself is
    // unaffected.
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent(event, parameter, value);
}

void SK_OptionsManager::OnEnabled() {
    ShowStoredOptions();
    // OnDisabled uses the same menu test, so the banner is brought back only where it was hidden.
    if (!InMainMenu()) Orvanta::AdsManager::Instance().HideBanner();
}

void SK_OptionsManager::OnDisabled() {
    // A panel is disabled during shutdown too. Exists has to come before Get, and a requested quit
    // must not ask for a new banner.
    if (!InMainMenu() && engine::Engine::Exists() && !engine::Engine::Get().quitRequested())
        Orvanta::AdsManager::Instance().ShowBanner(services::AdPosition::Top);
}

void SK_OptionsManager::ShowController(int type) {
    // The steering wheel has no toggle of its own: the scene's toggles stay as they are.
    switch (type) {
    // The types follow the stored numbers, so the joystick is 3, not 2. An unknown stored number
    // takes the default branch and changes no toggle.
    case 0: Set(touch.Get(), true), Set(tilt.Get(), false), Set(joystick.Get(), false); break;
    case 1: Set(touch.Get(), false), Set(tilt.Get(), true), Set(joystick.Get(), false); break;
    case 3: Set(touch.Get(), false), Set(tilt.Get(), false), Set(joystick.Get(), true); break;
    default: break;
    }
}

void SK_OptionsManager::ShowStoredOptions() {
    ShowController(GetControllerType());
    // The level in effect, which may differ from the stored one.
    const std::array<ui::Toggle*, 4> quality{low.Get(), med.Get(), high.Get(), ultra.Get()};
    // A level outside 0 to 3 matches no toggle; the four are then left as they are instead of all
    // being switched off.
    const int level = render::QualitySettings::GetQualityLevel();
    if (level >= 0 && level < static_cast<int>(quality.size()))
        for (std::size_t i = 0; i < quality.size(); ++i) Set(quality[i], static_cast<int>(i) == level);
    Set(drawDistance.Get(), static_cast<float>(GetDrawDistance()));
    Set(masterVolume.Get(), GetMasterVolume());
    Set(musicVolume.Get(), GetMusicVolume());
    Set(cameraOffset.Get(), GetCameraOffset());
    Set(cameraLookBack.Get(), GetCameraLookBack());
    Set(PP.Get(), GetPP());
    Set(shadows.Get(), GetShadows());
    Set(voiceVolumeSlider.Get(), GetVoiceVolume());
}

void SK_OptionsManager::SetControllerType(ui::Toggle& toggle) {
    if (!toggle.isOn()) return;
    // An unknown object name gives -1: nothing is stored, yet the event is still raised below.
    const int type = NameIndex(toggle, {"Touchscreen", "Accelerometer", "SteeringWheel", "Joystick"});
    if (type >= 0) {
        prefs::Prefs::SetInt(kControllerType, type);
        SK_Prefs::SaveNow("the controller type");
        // Brings the other controller toggles into line, in case the scene does not group them.
        ShowController(type);
    }
    Changed();
}

void SK_OptionsManager::SetQuality(ui::Toggle& toggle) {
    if (!toggle.isOn()) return;
    const int level = NameIndex(toggle, {"Low", "Med", "High", "Ultra"});
    if (level >= 0) {
        // Both the stored level and the level in effect are set before Changed, so listeners find
        // the two in agreement.
        prefs::Prefs::SetInt(kQualityLevel, level);
        SK_Prefs::SaveNow("the quality level");
        (void)render::QualitySettings::SetQualityLevel(level);
    }
    Changed();
    // The object's name is sent as it is, even when it is none of the four levels.
    Send("QualitySelected", "Quality", toggle.gameObject().name());
}

void SK_OptionsManager::SetDrawDistance(ui::Slider& slider) {
    // A slider at 149.9 stores 149.
    prefs::Prefs::SetInt(kDrawDistance, SK_Numbers::Cut(slider.value()));
    SK_Prefs::SaveNow("the draw distance");
    Changed();
}

void SK_OptionsManager::SetMasterVolume(ui::Slider& slider) {
    prefs::Prefs::SetFloat(kMasterVolume, slider.value());
    SK_Prefs::SaveNow("the master volume");
    Changed();
}

void SK_OptionsManager::SetMusicVolume(ui::Slider& slider) {
    prefs::Prefs::SetFloat(kMusicVolume, slider.value());
    SK_Prefs::SaveNow("the music volume");
    Changed();
}

void SK_OptionsManager::SetPhotonVoiceChat(ui::Slider& slider) {
    prefs::Prefs::SetFloat(kVoiceVolume, slider.value());
    SK_Prefs::SaveNow("the voice volume");
    // Outside a race the new value is only stored; GetVoiceVolume returns it to whoever reads it
    // later.
    if (SK_GameplayManager::Instance()) Changed();
}

void SK_OptionsManager::SwitchBool(ui::Toggle& toggle, const char* key, std::string_view event) {
    // Unlike the controller and quality setters, this one acts on both directions, since switching
    // off is a choice of its own here. The key must be one that ReadBool reads back as 1 or 0.
    prefs::Prefs::SetInt(key, toggle.isOn() ? 1 : 0);
    SK_Prefs::SaveNow(key);
    Changed();
    Send(event, "Status", toggle.isOn() ? "On" : "Off");
}

void SK_OptionsManager::SetCameraOffset(ui::Toggle& toggle) {
    SwitchBool(toggle, kCameraOffset, "CameraOffsetAnimation");
}
void SK_OptionsManager::SetCameraLookBack(ui::Toggle& toggle) {
    SwitchBool(toggle, kCameraLookBack, "CameraLookBackAnimation");
}
void SK_OptionsManager::SetPP(ui::Toggle& toggle) { SwitchBool(toggle, kPP, "PostProcessEffects"); }
void SK_OptionsManager::SetShadows(ui::Toggle& toggle) { SwitchBool(toggle, kShadows, "Shadows"); }

// Stores nothing: listeners run at once with the preferences as they stand.
void SK_OptionsManager::OnUpdate() { Changed(); }

void SK_OptionsManager::QuitGame() {
    // A null instance is what tells that no race runs.
    if (SK_GameplayManager* race = SK_GameplayManager::Instance())
        race->Quit();
    else
        device::Application::Quit();
}
