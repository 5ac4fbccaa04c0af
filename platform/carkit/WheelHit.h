#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"

namespace carkit {

// Where and how a wheel touches the ground in the last physics step.
struct WheelHit {
    engine::Vector3 point;        // world, metres: the contact point
    engine::Vector3 normal;       // world, unit: the ground's normal there
    engine::Vector3 forwardDir;   // world, unit: the wheel's heading along the ground
    engine::Vector3 sidewaysDir;  // world, unit: the axle along the ground, to the right
    float force = 0.0f;           // N: the suspension's push along the normal
    float forwardSlip = 0.0f;     // see TireOutput
    float sidewaysSlip = 0.0f;
    engine::Ref<physics::Collider> collider;
};

} // namespace carkit
