#pragma once
#include "platform/engine/Vector2.h"

namespace carkit {

// One set of driver inputs, as given to a car whose inputs are overridden. Values are stored as
// given; the car clamps what it uses.
struct VehicleInputs {
    float throttleInput = 0.0f;  // 0..1
    float brakeInput = 0.0f;     // 0..1
    float steerInput = 0.0f;     // -1..1, positive to the right
    float handbrakeInput = 0.0f; // 0..1
    float clutchInput = 0.0f;    // 0..1, pressed
    float boostInput = 0.0f;     // 0..1, nitro
    engine::Vector2 pointerInput;

    constexpr VehicleInputs() = default;
    constexpr VehicleInputs(float throttle, float brake, float steer, float handbrake, float clutch, float boost,
                            engine::Vector2 pointer = {})
        : throttleInput(throttle), brakeInput(brake), steerInput(steer), handbrakeInput(handbrake),
          clutchInput(clutch), boostInput(boost), pointerInput(pointer) {}

    void Clear() { *this = VehicleInputs{}; }
    constexpr bool operator==(const VehicleInputs&) const = default;
};

} // namespace carkit
