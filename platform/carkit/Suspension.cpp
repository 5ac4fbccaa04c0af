/*
 * Computes the suspension's push from its compression, with the static load as the resting force
 * at the target position.
 */
#include "platform/carkit/Suspension.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float Suspension::Force(float compression, float compressionSpeed, float staticLoad) const {
    if (!std::isfinite(compression) || !std::isfinite(compressionSpeed) || !std::isfinite(staticLoad)) return 0.0f;
    const float travel = std::max(distance, 0.0f);
    const float k = std::max(spring, 0.0f);
    const float target = std::clamp(targetPosition, 0.0f, 1.0f) * travel;
    float force = std::max(staticLoad, 0.0f) + k * (compression - target) + std::max(damper, 0.0f) * compressionSpeed;
    // Past full travel an extra spring, ten times as stiff, acts as a bump stop.
    if (compression > travel) force += 10.0f * k * (compression - travel);
    // Fast rebound could make the sum negative, but the suspension must not pull.
    return std::isfinite(force) ? std::max(force, 0.0f) : 0.0f;
}

} // namespace carkit
