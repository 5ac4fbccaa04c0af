/*
 * Turns camera distance into a detail level and switches the car's parts to match. CreationStep
 * gathers the parts once, and OnFrame then picks a level and calls Apply. By distance alone, parts
 * are touched only when the level changes; a forced level is applied again every frame.
 */
#include "vehicle/VHX_Lod.h"

#include "platform/audio/AudioSource.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DamageReceiver.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleParticles.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

// With the default factor 0.8, f is about 1.28, so the borders lie near 64, 77 and 96 m. A
// distance exactly on a border belongs to the farther level.
int VHX_Lod::LevelFor(float distance, float lodFactor) {
    const float f = 0.5f + engine::Mathf::Clamp01((lodFactor - 0.1f) / 0.9f);
    if (distance < 50.0f * f) return 0;
    if (distance < 60.0f * f) return 1;
    if (distance < 75.0f * f) return 2;
    return 3;
}

int VHX_Lod::DistanceLevel() const {
    const carkit::VehicleSceneManager* manager = sceneManager();
    const engine::GameObject* camera = manager ? manager->activeMainCamera() : nullptr;
    if (!camera) return 0;
    const carkit::CarController* car = carController();
    const engine::Vector3 here = car ? car->transform().position() : transform().position();
    return LevelFor(engine::Vector3::Distance(here, camera->transform().position()), LODFactor());
}

void VHX_Lod::Switch(const engine::Ref<engine::Behaviour>& part, bool on) {
    if (part) part->SetEnabled(on);
}

void VHX_Lod::Apply(int level) {
    if (level < 0 || level > 3) return;
    const bool near = level == 0;
    const bool heard = level <= 1;
    for (const auto& ref : _wheelColliders) {
        if (carkit::WheelCollider* wheel = ref.Get()) {
            wheel->alignWheelModel = near;
            wheel->drawSkidmarks = near;
        }
    }
    Switch(_lights, near);
    for (const auto& source : _audios) Switch(source, heard);
    Switch(_damage, near);
    Switch(_particles, near);
}

void VHX_Lod::Reload() {
    currentLODLevel = 0;
    _currentLODLevel_Old = 0;
    Apply(0);
}

void VHX_Lod::CreationStep() {
    currentLODLevel = 0;
    _currentLODLevel_Old = 0;
    if (const carkit::CarController* car = carController()) {
        for (carkit::WheelCollider* wheel : car->AllWheels()) _wheelColliders.emplace_back(wheel);
        // Passing true includes sources on inactive objects, so sounds that start out inactive are
        // switched too.
        for (audio::AudioSource* source : car->gameObject().GetComponentsInChildren<audio::AudioSource>(true))
            _audios.emplace_back(source);
        _lights = car->FindPart<carkit::VehicleLights>();
        _particles = car->FindPart<carkit::VehicleParticles>();
        _damage = car->FindPart<carkit::DamageReceiver>();
    }
}

// OnFrame skips an unchanged level, so the stored one has to be applied here.
void VHX_Lod::EnableStep() { Apply(currentLODLevel); }

void VHX_Lod::OnFrame() {
    if (forceToFirstLevel) {
        currentLODLevel = 0;
        Apply(0);
    } else if (forceToLatestLevel) {
        // Level 2 already switches everything off, so level 3 would look no different.
        currentLODLevel = 2;
        Apply(2);
    } else {
        currentLODLevel = DistanceLevel();
    }
    if (currentLODLevel != _currentLODLevel_Old) Apply(currentLODLevel);
    // Stored on the forced paths too, so releasing a force triggers Apply only if the distance
    // gives another level.
    _currentLODLevel_Old = currentLODLevel;
}
