#include "platform/carkit/TireModel.h"

#include "platform/carkit/Finite.h"

#include <algorithm>
#include <cmath>

namespace carkit {

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Cold: only a fault brings a value that is not finite.
[[gnu::cold, gnu::noinline]] TireInput Sanitized(TireInput in) {
    for (float* v : {&in.radius, &in.inertia, &in.massShare, &in.normalForce, &in.forwardVelocity, &in.sidewaysVelocity,
                     &in.angularVelocity, &in.motorTorque, &in.brakeTorque})
        *v = Finite(*v);
    return in;
}
} // namespace

float TireModel::SidewaysSlip(float forwardVelocity, float sidewaysVelocity) {
    const float speed = std::sqrt(forwardVelocity * forwardVelocity + sidewaysVelocity * sidewaysVelocity);
    return Finite(sidewaysVelocity / std::max(speed, kReferenceSpeed));
}

float TireModel::LoadFactor(float load, float nominalLoad) const { return Prepared(*this).LoadFactor(load, nominalLoad); }

float TireModel::AligningTorque(float sidewaysForce, float sidewaysSlip) const {
    return Prepared(*this).AligningTorque(sidewaysForce, sidewaysSlip);
}

namespace {
float SafeLoad(float normalForce) { return std::isfinite(normalForce) ? std::max(normalForce, 0.0f) : 0.0f; }
} // namespace

TireModel::Prepared::Prepared(const TireModel& tire)
    : _forward(tire.forwardFriction),
      _sideways(tire.sidewaysFriction),
      _forwardPerSlip(1.0f / _forward.extremumSlip),
      _sidewaysPerSlip(1.0f / _sideways.extremumSlip),
      _forwardSlope(_forward.InitialSlope()),
      _sidewaysSlope(_sideways.InitialSlope()),
      _loadSensitivity(std::clamp(Finite(tire.loadSensitivity), 0.0f, 0.5f)),
      _trail(std::max(Finite(tire.pneumaticTrail), 0.0f)),
      _trailPerSlip(1.0f / std::max(tire.sidewaysFriction.extremumSlip, 1e-3f)) {}

float TireModel::Prepared::AligningTorque(float sidewaysForce, float sidewaysSlip) const {
    // The trail runs out at the sideways extremum: past it the tyre slides and stops aligning.
    const float trail = _trail * std::max(1.0f - std::fabs(Finite(sidewaysSlip)) * _trailPerSlip, 0.0f);
    return Finite(-trail * sidewaysForce);
}

void TireModel::Forces(float forwardSlip, float sidewaysSlip, float normalForce, float& forwardForce,
                       float& sidewaysForce) const {
    Prepared(*this).Forces(forwardSlip, sidewaysSlip, SafeLoad(normalForce), forwardForce, sidewaysForce);
}

float TireModel::SpinFree(float angularVelocity, float motorTorque, float brakeTorque, float inertia, float dt) {
    const float i = std::max(Finite(inertia), 1e-3f);
    float w = Finite(angularVelocity) + Finite(motorTorque) / i * dt;
    const float stop = std::max(Finite(brakeTorque), 0.0f) / i * dt;
    if (std::fabs(w) <= stop) return 0.0f;
    return w - std::copysign(stop, w);
}

[[gnu::hot]] TireOutput TireModel::Prepared::Step(const TireInput& in, float dt) const {
    TireOutput out;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return out;
    // The inputs are finite but for a fault: one test of them all, then each on its own only then.
    TireInput cleaned;
    const TireInput& safe = AllFinite(in.radius, in.inertia, in.massShare, in.normalForce, in.forwardVelocity,
                                      in.sidewaysVelocity, in.angularVelocity, in.motorTorque, in.brakeTorque)
                                ? in
                                : (cleaned = Sanitized(in));
    const float r = std::max(safe.radius, 1e-3f);
    const float inertia = std::max(safe.inertia, 1e-3f);
    const float spinPerTorque = dt / inertia;  // rad/s a newton-metre adds over the step
    // The body turns as well as slides under a tyre, and four tyres pull on it at once: solving
    // against half the carried mass keeps them from overshooting one another.
    const float carried = std::max(safe.massShare, 1.0f);
    const float perMass = 2.0f / carried;
    const float rawLoad = std::max(safe.normalForce, 0.0f);
    const float rated = in.nominalLoad > 0.0f ? in.nominalLoad : carried * kStandardGravity;
    // The grip the curves give per newton, scaled for this load: passed on as an effective load.
    const float load = SafeLoad(rawLoad * LoadFactor(rawLoad, rated));
    const float v = safe.forwardVelocity;
    const float vy = safe.sidewaysVelocity;
    const float w0 = safe.angularVelocity;
    const float motor = safe.motorTorque;
    const float brake = std::max(safe.brakeTorque, 0.0f);

    // The road acts as a damper on the slip velocity with the secant stiffness of the present
    // state. Wheel and body are solved together and implicitly, so stiff tyres stay stable at a
    // 0.02 s step; the result is then held inside the friction curves. The contact speed serves
    // the side slip (taken as SidewaysSlip takes it) and the side stiffness.
    const float speed = std::max(std::sqrt(v * v + vy * vy), kReferenceSpeed);
    const float sy = Finite(vy / speed);
    const float absV = std::fabs(v);
    const float s0 = w0 * r - v;
    const float reference = std::max({std::fabs(w0 * r), absV, kReferenceSpeed});  // as ForwardSlip takes it
    float fx0 = 0.0f, fy0 = 0.0f;
    Forces(Finite(s0 / reference), sy, load, fx0, fy0);
    float k = std::fabs(s0) > 1e-4f ? fx0 / s0 : load * _forwardSlope / reference;
    k = std::max(Finite(k), 0.0f);
    float ky = std::fabs(vy) > 1e-4f ? -fy0 / vy : load * _sidewaysSlope / speed;
    ky = std::max(Finite(ky), 0.0f);

    // Torque that stops the wheel within the step, less the road's: the brake holds the wheel when
    // it can take it.
    const float stopping = inertia * w0 / dt + motor;
    auto spinAgainstRoad = [&](float roadForce) {
        const float needed = stopping - r * roadForce;
        if (std::fabs(needed) <= brake) return 0.0f;
        return w0 + spinPerTorque * (motor - std::copysign(brake, needed) - r * roadForce);
    };
    float fx;
    {
        // Try the brake holding the wheel: then only the body moves.
        const float fLocked = k * (-v / (1.0f + dt * k * perMass));
        const float needed = stopping - r * fLocked;
        if (std::fabs(needed) <= brake) {
            fx = fLocked;
        } else {
            const float b = std::copysign(brake, needed);
            const float coupling = dt * k * (r * r / inertia + perMass);
            fx = k * ((s0 + r * (motor - b) * spinPerTorque) / (1.0f + coupling));
        }
    }
    float w = spinAgainstRoad(fx);

    float fxCurve = 0.0f, fyCurve = 0.0f;
    float slip = ForwardSlip(w * r, v);
    Forces(slip, sy, load, fxCurve, fyCurve);
    if (std::fabs(fx) > std::fabs(fxCurve)) {
        fx = std::copysign(std::fabs(fxCurve), fx);
        w = spinAgainstRoad(fx);
        slip = ForwardSlip(w * r, v);
    }
    float fy = -ky * vy / (1.0f + dt * ky * perMass);
    if (std::fabs(fy) > std::fabs(fyCurve)) fy = std::copysign(std::fabs(fyCurve), fy);

    out.angularVelocity = Finite(w);
    out.forwardSlip = std::isfinite(w) ? slip : ForwardSlip(0.0f, v);
    out.sidewaysSlip = sy;
    out.forwardForce = Finite(fx);
    out.sidewaysForce = Finite(fy);
    out.aligningTorque = AligningTorque(out.sidewaysForce, sy);
    return out;
}

} // namespace carkit
