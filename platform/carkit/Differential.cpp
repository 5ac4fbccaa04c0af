/*
 * Halves the drive torque between two wheels, then shifts some from the faster to the slower one
 * as the type allows.
 */
#include "platform/carkit/Differential.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace carkit {

void Differential::OverrideOutputs(float left, float right) {
    outputLeft = std::isfinite(left) ? left : 0.0f;
    outputRight = std::isfinite(right) ? right : 0.0f;
}

[[gnu::hot]] void Differential::Split(float torque, float leftSpeed, float rightSpeed, float wheelInertia, float dt) {
    if (overrideDifferential) return;
    if (!std::isfinite(torque)) torque = 0.0f;
    const float half = torque * 0.5f;
    float transfer = 0.0f; // from left to right
    if (differentialType != DifferentialType::Open && dt > 0.0f && std::isfinite(leftSpeed) && std::isfinite(rightSpeed)) {
        // Each N·m moved slows one wheel and speeds up the other, hence the 2. Inertia 1, speeds
        // 12 and 10 and dt 0.01 give 100 N·m, so a torque of 1000 splits into 400 left and 600
        // right.
        const float even = std::max(wheelInertia, 0.0f) * (leftSpeed - rightSpeed) / (2.0f * dt);
        const float bound = differentialType == DifferentialType::Locked
                                ? std::numeric_limits<float>::max()
                                : limitedSlipBias * std::fabs(torque) + limitedSlipPreload;
        transfer = std::clamp(even, -bound, bound);
    }
    outputLeft = half - transfer;
    outputRight = half + transfer;
}

} // namespace carkit
