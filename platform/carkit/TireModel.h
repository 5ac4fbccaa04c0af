#pragma once
#include "platform/carkit/FrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace carkit {

// What one tyre sees in one physics step. Velocities are of the wheel centre over the ground,
// resolved along the wheel's heading (forward) and its axle (sideways, right positive).
struct TireInput {
    float forwardVelocity = 0.0f;   // m/s
    float sidewaysVelocity = 0.0f;  // m/s
    float normalForce = 0.0f;       // N, the suspension's push on the ground
    float radius = 0.35f;           // m
    float inertia = 1.0f;           // kg·m² of the wheel about its axle
    float angularVelocity = 0.0f;   // rad/s at the start of the step, positive rolling forward
    float motorTorque = 0.0f;       // N·m, signed
    float brakeTorque = 0.0f;       // N·m, magnitude; resists rotation, never reverses it
    float massShare = 300.0f;       // kg of the body this tyre carries
    float nominalLoad = 0.0f;       // N the tyre's grip is rated at; 0: the weight of massShare
};

// Result of a step: the new wheel speed, the slips the package reports and the force on the body.
struct TireOutput {
    float angularVelocity = 0.0f;   // rad/s after the step
    // (wheel surface speed - ground speed) / the larger of the two: 0 rolling, 1 spinning in place,
    // -1 locked while sliding.
    float forwardSlip = 0.0f;
    // Sideways velocity over the contact speed (the sine of the slip angle): 0 tracking straight,
    // about 0.35 and above in a slide.
    float sidewaysSlip = 0.0f;
    float forwardForce = 0.0f;      // N along the heading
    float sidewaysForce = 0.0f;     // N along the axle (right positive)
    // N·m about the ground normal (+ turns the wheel's heading to the right): the side force acts a
    // pneumatic trail behind the contact centre, a trail that shrinks to nothing as the tyre slides.
    float aligningTorque = 0.0f;
};

// A slip-based tyre: friction curves per direction, joined by normalised combined slip so that the
// total grip stays inside the friction ellipse (a spinning or locked wheel loses side grip). Grip
// per newton falls as the load rises above the rated load, as a real tyre's does, so the loaded
// side of a car in a turn does not gain all the grip the unloaded side loses.
class TireModel {
public:
    // Below this speed (m/s) slips are taken relative to it, which keeps them small and finite at rest.
    static constexpr float kReferenceSpeed = 0.5f;
    static constexpr float kStandardGravity = 9.81f;  // m/s², for the rated load

    FrictionCurve forwardFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
    FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float loadSensitivity = 0.12f;    // share of grip per newton lost per rated load above the rated load
    float pneumaticTrail = 0.035f;    // m behind the contact centre at small slip angles

    // Grip scale for a load against the rated load: 1 at the rated load, less above it, more below.
    float LoadFactor(float load, float nominalLoad) const;

    // The model's fields made safe and its curves' constants worked out, for as long as the fields
    // stay as they were: a wheel keeps one between steps, as its tyre seldom changes.
    class Prepared {
    public:
        explicit Prepared(const TireModel& tire);
        // As TireModel::Step.
        TireOutput Step(const TireInput& in, float dt) const;
        // As TireModel::Forces, for a finite load that is not negative. Inline, as LoadFactor: a
        // step takes them for every tyre.
        void Forces(float forwardSlip, float sidewaysSlip, float load, float& forwardForce, float& sidewaysForce) const {
            // The slips in units of their extremum slips, joined: the curves are read at the combined slip.
            const float fs = std::isfinite(forwardSlip) ? forwardSlip : 0.0f;
            const float ss = std::isfinite(sidewaysSlip) ? sidewaysSlip : 0.0f;
            const float nx = fs * _forwardPerSlip;
            const float ny = ss * _sidewaysPerSlip;
            const float n = std::sqrt(nx * nx + ny * ny);
            if (n < 1e-6f) {
                forwardForce = load * _forwardSlope * fs;
                sidewaysForce = -load * _sidewaysSlope * ss;
                return;
            }
            const float perN = load / n;
            forwardForce = _forward.AtRatio(n) * nx * perN;
            sidewaysForce = -_sideways.AtRatio(n) * ny * perN;
        }
        // As TireModel::LoadFactor and TireModel::AligningTorque.
        float LoadFactor(float load, float nominalLoad) const {
            if (!(nominalLoad > 0.0f) || !std::isfinite(load)) return 1.0f;
            return std::clamp(1.0f - _loadSensitivity * (load / nominalLoad - 1.0f), 0.5f, 1.0f + _loadSensitivity);
        }
        float AligningTorque(float sidewaysForce, float sidewaysSlip) const;

    private:
        FrictionCurve::Sanitized _forward, _sideways;
        float _forwardPerSlip, _sidewaysPerSlip;   // 1 / the extremum slips the combined slip is taken against
        float _forwardSlope, _sidewaysSlope;       // the curves' slopes at zero slip
        float _loadSensitivity;                    // made safe
        float _trail, _trailPerSlip;               // pneumatic trail at no slip, its loss per unit of side slip
    };

    // Integrates the wheel's spin against motor, brake and road torque (implicit in the road
    // coupling, so stiff tyres stay stable at a 0.02 s step) and returns the tyre forces.
    TireOutput Step(const TireInput& in, float dt) const { return Prepared(*this).Step(in, dt); }

    // Forces for given slips and load, without integration.
    void Forces(float forwardSlip, float sidewaysSlip, float normalForce, float& forwardForce,
                float& sidewaysForce) const;
    // The aligning torque of a side force at a sideways slip (see TireOutput).
    float AligningTorque(float sidewaysForce, float sidewaysSlip) const;

    bool operator==(const TireModel&) const = default;

    // A wheel off the ground: motor and brake only.
    static float SpinFree(float angularVelocity, float motorTorque, float brakeTorque, float inertia, float dt);

    // Inline: a tyre step takes it twice.
    static float ForwardSlip(float surfaceSpeed, float forwardVelocity) {
        const float d = std::max({std::fabs(surfaceSpeed), std::fabs(forwardVelocity), kReferenceSpeed});
        const float slip = (surfaceSpeed - forwardVelocity) / d;
        return std::isfinite(slip) ? slip : 0.0f;
    }
    static float SidewaysSlip(float forwardVelocity, float sidewaysVelocity);
};

} // namespace carkit
