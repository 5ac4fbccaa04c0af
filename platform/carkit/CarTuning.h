#pragma once
#include "platform/carkit/CarController.h"
#include "platform/carkit/Differential.h"
#include "platform/carkit/FrictionCurve.h"
#include "platform/carkit/Gearbox.h"
#include "platform/carkit/Suspension.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace carkit {

// Everything that makes one car model drive the way it does; the game's catalogue gives each
// car its own. Lengths in metres in the car's frame (x right, y up, z forward, origin on the
// ground under the middle of the car at rest).
struct CarTuning {
    // Body.
    float mass = 1350.0f;                              // kg
    engine::Vector3 bodyCenter{0.0f, 0.75f, 0.0f};
    engine::Vector3 bodySize{1.8f, 0.8f, 4.3f};
    engine::Vector3 centerOfMass{0.0f, 0.4f, 0.0f};    // low, for stability
    float angularDrag = 0.05f;                         // 1/s

    // Wheels.
    float wheelBase = 2.6f;        // front to rear axle
    float frontTrack = 1.55f;      // left to right wheel centre
    float rearTrack = 1.55f;
    float wheelRadius = 0.34f;
    float wheelMass = 20.0f;       // kg
    float forceAppPointDistance = 0.1f;
    Suspension frontSuspension;
    Suspension rearSuspension;
    float frontCamber = 0.0f;      // degrees
    float rearCamber = 0.0f;
    FrictionCurve frontForwardFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
    FrictionCurve frontSidewaysFriction{0.2f, 1.0f, 0.5f, 0.8f, 1.0f};
    FrictionCurve rearForwardFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
    FrictionCurve rearSidewaysFriction{0.2f, 1.0f, 0.5f, 0.7f, 1.0f};

    // Drivetrain.
    DriveType driveType = DriveType::RearWheelDrive;
    float maxEngineTorque = 260.0f;    // N·m
    float minRPM = 800.0f;
    float peakTorqueRPM = 4500.0f;
    float maxRPM = 7000.0f;
    std::vector<float> gearRatios{2.66f, 1.78f, 1.3f, 1.0f, 0.84f, 0.7f};
    float reverseRatio = 2.9f;
    float finalDriveRatio = 3.3f;
    DifferentialType differentialType = DifferentialType::Limited;
    TransmissionType transmissionType = TransmissionType::Automatic;

    // Control.
    float maxBrakeTorque = 3000.0f;    // N·m per wheel
    float rearBrakeShare = 0.7f;       // of maxBrakeTorque on the rear wheels
    float handbrakeTorque = 8000.0f;   // N·m
    float maxSteerAngle = 35.0f;       // degrees
    float maxSpeed = 240.0f;           // km/h

    // Aids a keyboard player drifts with (see SteeringProcessor and CarController).
    bool counterSteering = true;
    float counterSteerFactor = 0.85f;  // share of the way to the front axle's travel
    bool driftAssist = true;
    float driftAssistStrength = 3.0f;  // 1/s
    float driftAssistMaxAngle = 50.0f; // degrees

    // Writes the drivetrain, control, suspension and friction values onto a built car (a garage
    // change re-applies the tuning this way); the body geometry is only read by CarBuilder.
    void ApplyTo(CarController& car) const;
};

} // namespace carkit
