/*
 * Turns a wheel's volume into a particle emission rate; the setters share one cached lookup and do
 * nothing when it fails.
 */
#include "vehicle/VHX_WheelSlipParticles.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

#include <cmath>

render::ParticleSystem* VHX_WheelSlipParticles::WheelParticles() {
    if (!_wheelParticles) _wheelParticles = GetComponent<render::ParticleSystem>();
    // A failed lookup is not cached, so the next call searches and logs again.
    if (!_wheelParticles) {
        engine::Log::Error("Particles couldn't found on this gameobject named " + gameObject().name() +
                           "! In order to use the wheel particles on your wheels, ensure that your prefab has proper "
                           "particle system.");
    }
    return _wheelParticles.Get();
}

void VHX_WheelSlipParticles::Emit(bool state, float volume) {
    render::ParticleSystem* particles = WheelParticles();
    if (!particles) return;
    particles->emission.enabled = state;
    SetEmissionRate(volume);
}

void VHX_WheelSlipParticles::SetEmissionRate(float volume) {
    render::ParticleSystem* particles = WheelParticles();
    if (!particles) return;
    // Infinity counts as 0 too, not 1. With the default rates, volume 0.5 gives 2.5 + 0.5 × 22.5 =
    // 13.75 particles per second.
    const float v = std::isfinite(volume) ? engine::Mathf::Clamp01(volume) : 0.0f;
    particles->emission.rateOverTime = minEmissionRate + v * (maxEmissionRate - minEmissionRate);
}
