#pragma once

namespace carkit {

enum class DifferentialType { Open = 0, Limited = 1, Locked = 2 };

// Final drive and the split of drive torque between the two wheels of a driven axle.
class Differential {
public:
    float finalDriveRatio = 3.3f;     // the speed upgrade changes this
    DifferentialType differentialType = DifferentialType::Limited;
    float limitedSlipBias = 0.35f;    // share of the input torque that may move to the slower side
    float limitedSlipPreload = 60.0f; // N·m that always may move, so a lifted wheel cannot take it all

    // Set by whoever drives the outputs from outside (a network copy); Split keeps them.
    bool overrideDifferential = false;
    float outputLeft = 0.0f;          // N·m to the left wheel
    float outputRight = 0.0f;         // N·m to the right wheel

    void OverrideOutputs(float left, float right);

    // `torque` has passed the final drive already. Wheel speeds in rad/s, inertia of one wheel in
    // kg·m²: a locking differential moves at most what evens the speeds out within this step.
    void Split(float torque, float leftSpeed, float rightSpeed, float wheelInertia, float dt);
};

} // namespace carkit
