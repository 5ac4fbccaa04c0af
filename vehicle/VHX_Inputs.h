#pragma once
#include "platform/carkit/VehicleInputs.h"
#include "platform/engine/Vector2.h"

// One set of driver inputs for a car whose inputs are overridden (a network copy, a replay, an AI
// driver). The values are kept as given, never clamped; the car clamps what it uses.
struct VHX_Inputs {
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float steerInput = 0.0f;
    float handbrakeInput = 0.0f;
    float clutchInput = 0.0f;
    float nosInput = 0.0f; // boost
    engine::Vector2 mouseInput;

    constexpr VHX_Inputs() = default;
    constexpr VHX_Inputs(float throttle, float brake, float steer, float handbrake, float clutch, float nos,
                         engine::Vector2 mouse)
        : throttleInput(throttle), brakeInput(brake), steerInput(steer), handbrakeInput(handbrake),
          clutchInput(clutch), nosInput(nos), mouseInput(mouse) {}
    constexpr explicit VHX_Inputs(const carkit::VehicleInputs& in)
        : VHX_Inputs(in.throttleInput, in.brakeInput, in.steerInput, in.handbrakeInput, in.clutchInput, in.boostInput,
                     in.pointerInput) {}

    void Clear() { *this = VHX_Inputs{}; }

    // The package's record, value for value.
    constexpr carkit::VehicleInputs ToVehicleInputs() const {
        return {throttleInput, brakeInput, steerInput, handbrakeInput, clutchInput, nosInput, mouseInput};
    }
    constexpr operator carkit::VehicleInputs() const { return ToVehicleInputs(); }

    constexpr bool operator==(const VHX_Inputs&) const = default;
};
