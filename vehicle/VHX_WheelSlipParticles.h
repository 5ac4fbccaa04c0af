#pragma once
#include "platform/carkit/VehicleComponent.h"
#include "platform/carkit/WheelSlipEmitter.h"
#include "platform/engine/Ref.h"
#include "platform/render/ParticleSystem.h"

// The emission of one wheel's ground particles, on the particle system's own object; the car's
// particles part drives it with the wheel's slip as the volume.
class VHX_WheelSlipParticles final : public carkit::VehicleComponent, public carkit::WheelSlipEmitter {
public:
    float minEmissionRate = 2.5f;   // particles per second at volume 0
    float maxEmissionRate = 25.0f;  // at volume 1 and above

    // The particle system on this object, looked up while none is cached; null, with an error in
    // the log, when there is none.
    render::ParticleSystem* WheelParticles();

    // Emission on or off, at the rate for volume 0.5.
    void Emit(bool state) { Emit(state, 0.5f); }
    void Emit(bool state, float volume) override;
    // Constant rate over time: min + clamp01(volume) × (max − min); a non-finite volume counts as 0.
    void SetEmissionRate(float volume);

private:
    engine::Ref<render::ParticleSystem> _wheelParticles;
};
