#pragma once
#include <algorithm>
#include <cmath>

namespace carkit {

// Spring and damper of one wheel. Compression is measured from full extension (metres).
struct Suspension {
    float distance = 0.2f;        // m of travel
    float spring = 55000.0f;      // N/m
    float damper = 3500.0f;       // N·s/m
    float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed: where the car rests

    // Push of the wheel on the ground, N, never negative. `staticLoad` is the share of the car's
    // weight this wheel carries, so the car rests at `targetPosition` whatever the spring rate;
    // past full compression a bump stop ten times the spring takes over.
    // Inline: every wheel works it out every physics step.
    float Force(float compression, float compressionSpeed, float staticLoad) const {
        if (!std::isfinite(compression) || !std::isfinite(compressionSpeed) || !std::isfinite(staticLoad)) return 0.0f;
        const float travel = std::max(distance, 0.0f);
        const float k = std::max(spring, 0.0f);
        const float target = std::clamp(targetPosition, 0.0f, 1.0f) * travel;
        float force = std::max(staticLoad, 0.0f) + k * (compression - target) + std::max(damper, 0.0f) * compressionSpeed;
        if (compression > travel) force += 10.0f * k * (compression - travel);
        return std::isfinite(force) ? std::max(force, 0.0f) : 0.0f;
    }
};

} // namespace carkit
