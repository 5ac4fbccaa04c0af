#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace carkit {
class WheelCollider;
}

// Switches a car's costly parts off with its distance from the active main camera: level 0 (near)
// keeps everything on, level 1 keeps only the audio, levels 2 and 3 switch it all off. Enabling or
// disabling the component goes back to level 0 with everything on. The parts: the wheels' model
// alignment and skidmarks, the lights, the audio sources, the damage part, the particles. The
// package has no aerodynamics, stability or wheel blur parts; a part found on the car is switched
// through its Behaviour, so one that appears needs only its lookup in CreationStep.
class VHX_Lod final : public carkit::VehicleComponent {
public:
    bool forceToFirstLevel = false;   // hold level 0 (wins over the next)
    bool forceToLatestLevel = false;  // hold level 2
    int currentLODLevel = 0;          // 0..3
    float lodFactor = 0.8f;           // distance scale: 0.1 or less halves the borders, 1 or more makes them 1.5 times

    // Level 0 below 50 F m, 1 below 60 F, 2 below 75 F, else 3, with F = 0.5 + clamp01((factor − 0.1) / 0.9);
    // 0 without an active main camera.
    static int LevelFor(float distance, float lodFactor);
    // Switches the parts for a level; any value other than 0..3 changes nothing.
    void Apply(int level);
    void Reload() override;

protected:
    void CreationStep() override;
    void EnableStep() override;
    void OnFrame() override;

private:
    float LODFactor() const { return lodFactor; }
    int DistanceLevel() const;
    static void Switch(const engine::Ref<engine::Behaviour>& part, bool on);

    int _currentLODLevel_Old = 0;
    std::vector<engine::Ref<carkit::WheelCollider>> _wheelColliders; // all the car's wheels, copied once
    engine::Ref<engine::Behaviour> _lights;
    std::vector<engine::Ref<engine::Behaviour>> _audios; // the car's sound sources
    engine::Ref<engine::Behaviour> _damage;             // the car's damage part (carkit::DamageReceiver)
    engine::Ref<engine::Behaviour> _particles;
};
