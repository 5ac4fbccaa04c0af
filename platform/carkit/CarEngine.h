#pragma once
#include "platform/carkit/TorqueCurve.h"

namespace carkit {

// The car's engine: speed (rpm), torque from the curve, starting and stopping.
class CarEngine {
public:
    float minRPM = 800.0f;            // idle
    float maxRPM = 7000.0f;           // red line: no torque at or above it
    float maxEngineTorque = 260.0f;   // N·m at the curve's peak; upgrades change this
    // Shape of the torque over rpm in N·m, scaled so its peak equals maxEngineTorque; empty means flat.
    TorqueCurve torqueCurve = TorqueCurve::Default(260.0f, 4500.0f, 800.0f, 7000.0f);
    float engineBrakeTorque = 45.0f;  // N·m at the red line with the throttle closed
    float rpmResponse = 6.0f;         // 1/s: how fast the free engine follows the throttle
    float startDuration = 0.5f;       // s the starter turns before the engine runs
    float inertia = 0.15f;            // kg·m² of the turning parts, felt at the wheels through the gears
    float clutchSlipRPM = 3500.0f;    // what a slipping clutch holds the engine at, at full throttle

    bool engineRunning = true;
    bool engineStarting = false;
    // Set by whoever drives rpm from outside (a network copy); Update then leaves rpm alone.
    bool overrideRPM = false;
    float rpm = 800.0f;

    void StartEngine();
    void KillEngine();

    // Full-throttle torque at this rpm, N·m.
    float TorqueAt(float atRPM) const;
    // Torque the engine puts out now for this throttle (0..1), N·m; 0 when not running.
    float OutputTorque(float throttle) const;
    // Drag of the closed throttle, N·m (a magnitude), felt through the gears.
    float BrakingTorque(float throttle) const;

    // Moves rpm between its free-revving speed and the speed the wheels turn it at
    // (`connectedRPM`), by how far the clutch is engaged (0..1). `loaded`: a gear is in, so a
    // slipping clutch holds the engine at clutchSlipRPM instead of letting it rev out.
    void Update(float dt, float throttle, float connectedRPM, float engagement, bool loaded = false);

private:
    float _startTimer = 0.0f;
};

} // namespace carkit
