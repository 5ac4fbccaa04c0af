/*
 * Switches motion blur and lens distortion on while the active player car's boost input is above
 * zero, and off otherwise. OnStarted requires an assigned volume and clears both effects; OnFrame
 * does nothing until that has succeeded.
 */
#include "core/LocalEffectsActivator.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Log.h"

namespace Orvanta {

void LocalEffectsActivator::OnStarted() {
    if (!postProcessingVolume) {
        engine::Log::Warning("No post-processing volume assigned!");
        return;
    }
    _ready = true;
    Set(0.0f, 0.0f);
}

void LocalEffectsActivator::Set(float motionBlur, float lensDistortion) {
    render::PostProcessVolume* volume = postProcessingVolume.Get();
    if (!volume) return;
    // Each effect is optional in the profile; one that is absent is skipped.
    if (auto& blur = volume->profile.motionBlur) blur->intensity = motionBlur;
    if (auto& lens = volume->profile.lensDistortion) lens->intensity = lensDistortion;
}

void LocalEffectsActivator::OnFrame() {
    if (!_ready) return;
    // The player's inputs are the active car's.
    carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance();
    const carkit::CarController* car = vehicles ? vehicles->activePlayerVehicle() : nullptr;
    // With no active car the effects keep their last values.
    if (!car) return;
    if (car->boostInput() > 0.0f)
        Set(kBoostMotionBlur, kBoostLensDistortion);
    else
        Set(0.0f, 0.0f);
}

} // namespace Orvanta
