#pragma once

namespace carkit {

// Between engine and gearbox: opened by the pedal and during gear changes, slipping at a launch
// until the wheels turn the engine faster than idle.
class Clutch {
public:
    float clutchThreshold = 0.1f;     // pedal travel that still counts as released
    float lockRPMFactor = 1.5f;       // fully locked once the wheels turn the engine at idle × this

    // Set by whoever drives the pedal from outside (a network copy): the driver's pedal is ignored.
    bool overrideInput = false;
    float clutchInput = 0.0f;         // pedal: 0 released .. 1 pressed
    float engagement = 0.0f;          // 0 open .. 1 locked: how far the wheels hold the engine speed

    void OverrideInput(float input);

    // `drivePossible`: a gear is in and no change is under way.
    void Update(bool drivePossible, float driverPedal, float wheelRPMAtEngine, float idleRPM);
    // Share of the engine torque that reaches the gearbox.
    float TorqueFactor() const { return _torqueFactor; }

private:
    float _torqueFactor = 0.0f;
};

} // namespace carkit
