#pragma once
#include <optional>

namespace carkit {
class CarController;
}

// The eight stat bars of the shown car: engine, handling, brake and speed as the car is now, and each
// at full upgrade. Every target is 0..1; one whose source part is missing is empty, and its bar is
// set to 0 at once rather than eased. Reading a car never makes a part it lacks.
class SK_StatBars {
public:
    SK_StatBars() = delete;

    static constexpr float kTorqueScale = 800.0f;     // N·m for a full engine bar
    static constexpr float kHandlingScale = 2.0f;     // tyres' sideways grip (stiffness) for a full handling bar
    static constexpr float kBrakeScale = 6000.0f;     // N·m for a full brake bar
    static constexpr float kSlowestRatio = 6.0f;      // final drive ratio of an empty speed bar
    static constexpr float kRatioSpan = 3.0f;         // ratios from there to a full bar
    static constexpr float kEasingRate = 3.0f;        // per second of scaled time

    struct Targets {
        std::optional<float> engine, handling, brake, speed;
        std::optional<float> engineMax, handlingMax, brakeMax, speedMax;
    };

    // The targets of a car; all empty without one.
    static Targets Of(const carkit::CarController* car);
    // A bar's speed target from a final drive ratio: 6 gives 0, 3 gives 1.
    static float SpeedTarget(float finalDriveRatio);
    // A bar value one frame nearer its target: value + (target − value) × clamp01(dt × 3); an empty
    // target gives 0.
    static float Ease(float value, std::optional<float> target, float deltaSeconds);
};
