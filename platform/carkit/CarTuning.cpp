/*
 * Copies a tuning record onto a car that already has its parts: engine, gearbox, differential,
 * controls, axles and wheels. Values are assigned outright rather than added, so applying the same
 * tuning twice ends in the same settings. Anything changed on the car since, such as an upgraded
 * engine torque or a customized suspension or camber, is overwritten and has to be put on again
 * afterwards.
 */
#include "platform/carkit/CarTuning.h"

#include "platform/carkit/WheelCollider.h"

namespace carkit {

void CarTuning::ApplyTo(CarController& car) const {
    car.driveType = driveType;
    car.carEngine.maxEngineTorque = maxEngineTorque;
    car.carEngine.minRPM = minRPM;
    car.carEngine.maxRPM = maxRPM;
    // Rebuilt from the same torque and rpm limits set just above, so curve and engine agree; a
    // later change to maxEngineTorque alone only rescales it in CarEngine::TorqueAt.
    car.carEngine.torqueCurve = TorqueCurve::Default(maxEngineTorque, peakTorqueRPM, minRPM, maxRPM);
    car.gearbox.gearRatios = gearRatios;
    car.gearbox.reverseRatio = reverseRatio;
    car.gearbox.transmissionType = transmissionType;
    car.differential.finalDriveRatio = finalDriveRatio;
    car.differential.differentialType = differentialType;
    car.maxBrakeTorque = maxBrakeTorque;
    car.handbrakeTorque = handbrakeTorque;
    car.maxSteerAngle = maxSteerAngle;
    car.maxSpeed = maxSpeed;
    car.steering.counterSteering = counterSteering;
    car.steering.counterSteerFactor = counterSteerFactor;
    car.driftAssist = driftAssist;
    car.driftAssistStrength = driftAssistStrength;
    car.driftAssistMaxAngle = driftAssistMaxAngle;

    car.frontAxle.isSteering = true;
    // The axle roles are fixed here and not part of the tuning: the front steers, the rear takes
    // the handbrake.
    car.frontAxle.isHandbrake = false;
    car.frontAxle.brakeShare = 1.0f;
    car.frontAxle.suspension = frontSuspension;
    car.frontAxle.camber = frontCamber;
    car.rearAxle.isSteering = false;
    car.rearAxle.isHandbrake = true;
    car.rearAxle.brakeShare = rearBrakeShare;
    car.rearAxle.suspension = rearSuspension;
    car.rearAxle.camber = rearCamber;

    auto wheel = [&](WheelCollider* w, const FrictionCurve& forward, const FrictionCurve& sideways) {
        // An axle side without a wheel is skipped; the others still get their values.
        if (!w) return;
        w->radius = wheelRadius;
        w->mass = wheelMass;
        w->forceAppPointDistance = forceAppPointDistance;
        w->forwardFriction = forward;
        w->sidewaysFriction = sideways;
    };
    wheel(car.frontAxle.left.Get(), frontForwardFriction, frontSidewaysFriction);
    wheel(car.frontAxle.right.Get(), frontForwardFriction, frontSidewaysFriction);
    wheel(car.rearAxle.left.Get(), rearForwardFriction, rearSidewaysFriction);
    wheel(car.rearAxle.right.Get(), rearForwardFriction, rearSidewaysFriction);
}

} // namespace carkit
