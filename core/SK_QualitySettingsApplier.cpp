/*
 * Pushes the stored options into the cameras, the audio and the render settings. Starting restores
 * the quality level and then runs Check; while the object is enabled, each option change runs
 * Check again through the subscription. Check reads its values afresh from SK_OptionsManager and
 * keeps no copies, so it can be run repeatedly. Music and voice volumes leave through the static
 * seams, which stay silent until filled.
 */
#include "core/SK_QualitySettingsApplier.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_OptionsManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"

#include <algorithm>

namespace {

// The quality level chosen in an earlier run: the engine starts every run at its default, and the
// options panel shows the level in effect.
void RestoreStoredQuality() {
    const int stored = SK_OptionsManager::GetQualityLevel();
    // A negative stored level is skipped, and so is the level already in effect.
    if (stored >= 0 && stored != render::QualitySettings::GetQualityLevel())
        (void)render::QualitySettings::SetQualityLevel(stored);
}

} // namespace

SK_QualitySettingsApplier* SK_QualitySettingsApplier::Instance() {
    if (!_instance && engine::Engine::Exists()) _instance = engine::Engine::FindFirst<SK_QualitySettingsApplier>();
    return _instance.Get();
}

void SK_QualitySettingsApplier::OnEnabled() {
    // The handler captures this, so OnDisabled has to remove it by the kept id.
    _subscription = SK_OptionsManager::OnOptionsChanged.Subscribe([this] { OptionsManager_OnOptionsChanged(); });
}

void SK_QualitySettingsApplier::OnDisabled() { (void)SK_OptionsManager::OnOptionsChanged.Unsubscribe(_subscription); }

void SK_QualitySettingsApplier::OnStarted() {
    // Check does not touch the quality level, so it is restored here only.
    RestoreStoredQuality();
    Check();
}

void SK_QualitySettingsApplier::Check() {
    const float metres = static_cast<float>(SK_OptionsManager::GetDrawDistance());
    auto drawTo = [metres](render::Camera& camera) {
        // With a near clip of 0.3 and a stored distance of 0, the far clip becomes 1.3.
        camera.farClipPlane = std::max(metres, camera.nearClipPlane + kMinimumDrawMetres);
    };
    if (render::Camera* camera = render::Camera::main()) drawTo(*camera);
    if (auto* chase = GetComponent<carkit::VehicleCamera>()) {
        chase->dynamicThirdPerson = SK_OptionsManager::GetCameraOffset();
        chase->autoReverse = SK_OptionsManager::GetCameraLookBack();
        // The rig's own camera may differ from the main one; if they are the same, the value is
        // just set twice.
        if (auto* camera = GetComponent<render::Camera>()) drawTo(*camera);
    }
    audio::AudioListener::SetVolume(SK_OptionsManager::GetMasterVolume());
    if (seams.setMusicVolume) seams.setMusicVolume(SK_OptionsManager::GetMusicVolume());
    if (auto* volume = gameObject().GetComponentInChildren<render::PostProcessVolume>(true))
        volume->SetEnabled(SK_OptionsManager::GetPP());
    if (auto* data = gameObject().GetComponentInChildren<render::CameraRenderData>(true))
        data->renderShadows = SK_OptionsManager::GetShadows();
    if (SK_GameplayManager::Instance() && seams.setVoiceVolume) seams.setVoiceVolume(SK_OptionsManager::GetVoiceVolume());
}
