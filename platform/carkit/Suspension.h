#pragma once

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
    float Force(float compression, float compressionSpeed, float staticLoad) const;
};

} // namespace carkit
