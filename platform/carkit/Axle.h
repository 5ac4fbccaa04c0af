#pragma once
#include "platform/carkit/Suspension.h"
#include "platform/engine/Ref.h"

namespace carkit {

class WheelCollider;

// A pair of wheels and what the car does with them. The suspension and camber here are pushed to
// both wheels every physics step, so customization can change them at run time.
struct Axle {
    engine::Ref<WheelCollider> left;
    engine::Ref<WheelCollider> right;
    bool isSteering = false;
    bool isHandbrake = false;   // the handbrake locks this axle
    float brakeShare = 1.0f;    // of the car's maxBrakeTorque per wheel
    Suspension suspension;
    float camber = 0.0f;        // degrees
};

} // namespace carkit
