/*
 * Turns pedal and wheel speed into two shares, one for torque passed on and one for how firmly the
 * wheels hold the engine speed.
 */
#include "platform/carkit/Clutch.h"

#include <algorithm>
#include <cmath>

namespace carkit {

void Clutch::OverrideInput(float input) { clutchInput = std::isfinite(input) ? std::clamp(input, 0.0f, 1.0f) : 0.0f; }

[[gnu::hot]] void Clutch::Update(bool drivePossible, float driverPedal, float wheelRPMAtEngine, float idleRPM) {
    if (!overrideInput) clutchInput = std::isfinite(driverPedal) ? std::clamp(driverPedal, 0.0f, 1.0f) : 0.0f;
    const float pedal = clutchInput <= clutchThreshold ? 0.0f : clutchInput;
    if (!drivePossible) {
        engagement = 0.0f;
        _torqueFactor = 0.0f;
        return;
    }
    const float lockRPM = std::max(idleRPM * lockRPMFactor, 1.0f);
    const float held = std::isfinite(wheelRPMAtEngine) ? std::clamp(std::fabs(wheelRPMAtEngine) / lockRPM, 0.0f, 1.0f) : 0.0f;
    _torqueFactor = 1.0f - pedal;
    // At idle 800 lockRPM is 1200, so wheels at 600 and pedal 0.4 give 0.5 × 0.6 = 0.3.
    engagement = held * _torqueFactor;
}

} // namespace carkit
