/*
 * Tracks one lamp's strength, breakage and intensity.
 */
#include "platform/carkit/VehicleLight.h"

#include <algorithm>
#include <cmath>

namespace carkit {

void VehicleLight::SetBroken(bool broken) {
    _broken = broken;
    if (_broken) _intensity = 0.0f;
}

void VehicleLight::OnCollision(float force) {
    if (!std::isfinite(force) || force <= 0.0f) return;
    _strength = std::max(_strength - force, 0.0f);
    if (_strength <= breakPoint) SetBroken(true);
}

void VehicleLight::OnRepair() {
    _strength = maxStrength;
    _broken = false;
}

void VehicleLight::Follow(float target, float response, float dt) {
    if (_broken) target = 0.0f;
    // Clamping keeps a long frame from overshooting: response 20 over 0.1 s gives 2, cut to 1,
    // which lands exactly on the target.
    const float k = std::clamp(response * dt, 0.0f, 1.0f);
    _intensity += (target - _intensity) * k;
}

} // namespace carkit
