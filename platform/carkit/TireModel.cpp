#include "platform/carkit/TireModel.h"

#include <algorithm>
#include <cmath>

namespace carkit {

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
} // namespace

float TireModel::ForwardSlip(float surfaceSpeed, float forwardVelocity) {
    const float d = std::max({std::fabs(surfaceSpeed), std::fabs(forwardVelocity), kReferenceSpeed});
    return Finite((surfaceSpeed - forwardVelocity) / d);
}

float TireModel::SidewaysSlip(float forwardVelocity, float sidewaysVelocity) {
    const float speed = std::sqrt(forwardVelocity * forwardVelocity + sidewaysVelocity * sidewaysVelocity);
    return Finite(sidewaysVelocity / std::max(speed, kReferenceSpeed));
}

float TireModel::LoadFactor(float load, float nominalLoad) const {
    if (!(nominalLoad > 0.0f) || !std::isfinite(load)) return 1.0f;
    const float k = std::clamp(Finite(loadSensitivity), 0.0f, 0.5f);
    return std::clamp(1.0f - k * (load / nominalLoad - 1.0f), 0.5f, 1.0f + k);
}

float TireModel::AligningTorque(float sidewaysForce, float sidewaysSlip) const {
    // The trail runs out at the sideways extremum: past it the tyre slides and stops aligning.
    const float limit = std::max(sidewaysFriction.extremumSlip, 1e-3f);
    const float trail = std::max(Finite(pneumaticTrail), 0.0f) * std::max(1.0f - std::fabs(Finite(sidewaysSlip)) / limit, 0.0f);
    return Finite(-trail * sidewaysForce);
}

namespace {
// Both curves made safe and the slips' scales, once per tyre step: a step reads them twice.
struct Curves {
    FrictionCurve::Sanitized forward, sideways;
    float forwardScale, sidewaysScale;  // the extremum slips the combined slip is taken against

    explicit Curves(const TireModel& tire)
        : forward(tire.forwardFriction),
          sideways(tire.sidewaysFriction),
          forwardScale(std::max(tire.forwardFriction.extremumSlip, 1e-4f)),
          sidewaysScale(std::max(tire.sidewaysFriction.extremumSlip, 1e-4f)) {}

    // `load` is finite and not negative.
    void Forces(float forwardSlip, float sidewaysSlip, float load, float& forwardForce, float& sidewaysForce) const {
        const float nx = Finite(forwardSlip) / forwardScale;
        const float ny = Finite(sidewaysSlip) / sidewaysScale;
        const float n = std::sqrt(nx * nx + ny * ny);
        if (n < 1e-6f) {
            forwardForce = load * forward.InitialSlope() * Finite(forwardSlip);
            sidewaysForce = -load * sideways.InitialSlope() * Finite(sidewaysSlip);
            return;
        }
        forwardForce = load * forward.Evaluate(n * forwardScale) * nx / n;
        sidewaysForce = -load * sideways.Evaluate(n * sidewaysScale) * ny / n;
    }
};

float SafeLoad(float normalForce) { return std::isfinite(normalForce) ? std::max(normalForce, 0.0f) : 0.0f; }
} // namespace

void TireModel::Forces(float forwardSlip, float sidewaysSlip, float normalForce, float& forwardForce,
                       float& sidewaysForce) const {
    Curves(*this).Forces(forwardSlip, sidewaysSlip, SafeLoad(normalForce), forwardForce, sidewaysForce);
}

float TireModel::SpinFree(float angularVelocity, float motorTorque, float brakeTorque, float inertia, float dt) {
    const float i = std::max(Finite(inertia), 1e-3f);
    float w = Finite(angularVelocity) + Finite(motorTorque) / i * dt;
    const float stop = std::max(Finite(brakeTorque), 0.0f) / i * dt;
    if (std::fabs(w) <= stop) return 0.0f;
    return w - std::copysign(stop, w);
}

namespace {
// New wheel speed for a given road force, the brake holding the wheel when it can.
float SpinAgainstRoad(float w0, float motor, float brake, float roadForce, float r, float inertia, float dt) {
    const float needed = inertia * w0 / dt + motor - r * roadForce; // torque that stops the wheel now
    if (std::fabs(needed) <= brake) return 0.0f;
    return w0 + dt / inertia * (motor - std::copysign(brake, needed) - r * roadForce);
}
} // namespace

TireOutput TireModel::Step(const TireInput& in, float dt) const {
    TireOutput out;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return out;
    const float r = std::max(Finite(in.radius), 1e-3f);
    const float inertia = std::max(Finite(in.inertia), 1e-3f);
    // The body turns as well as slides under a tyre, and four tyres pull on it at once: solving
    // against half the carried mass keeps them from overshooting one another.
    const float mass = 0.5f * std::max(Finite(in.massShare), 1.0f);
    const float rawLoad = std::max(Finite(in.normalForce), 0.0f);
    const float rated = in.nominalLoad > 0.0f ? in.nominalLoad : std::max(Finite(in.massShare), 1.0f) * kStandardGravity;
    // The grip the curves give per newton, scaled for this load: passed on as an effective load.
    const float load = SafeLoad(rawLoad * LoadFactor(rawLoad, rated));
    const Curves curves(*this);
    const float v = Finite(in.forwardVelocity);
    const float vy = Finite(in.sidewaysVelocity);
    const float w0 = Finite(in.angularVelocity);
    const float motor = Finite(in.motorTorque);
    const float brake = std::max(Finite(in.brakeTorque), 0.0f);

    // The road acts as a damper on the slip velocity with the secant stiffness of the present
    // state. Wheel and body are solved together and implicitly, so stiff tyres stay stable at a
    // 0.02 s step; the result is then held inside the friction curves. The contact speed serves
    // the side slip (taken as SidewaysSlip takes it) and the side stiffness.
    const float speed = std::max(std::sqrt(v * v + vy * vy), kReferenceSpeed);
    const float sy = Finite(vy / speed);
    const float s0 = w0 * r - v;
    float fx0 = 0.0f, fy0 = 0.0f;
    curves.Forces(ForwardSlip(w0 * r, v), sy, load, fx0, fy0);
    const float reference = std::max({std::fabs(w0 * r), std::fabs(v), kReferenceSpeed});
    float k = std::fabs(s0) > 1e-4f ? fx0 / s0 : load * curves.forward.InitialSlope() / reference;
    k = std::max(Finite(k), 0.0f);
    float ky = std::fabs(vy) > 1e-4f ? -fy0 / vy : load * curves.sideways.InitialSlope() / speed;
    ky = std::max(Finite(ky), 0.0f);

    const float coupling = dt * k * (r * r / inertia + 1.0f / mass);
    float fx;
    {
        // Try the brake holding the wheel: then only the body moves.
        const float sLocked = -v / (1.0f + dt * k / mass);
        const float fLocked = k * sLocked;
        const float needed = inertia * w0 / dt + motor - r * fLocked;
        if (std::fabs(needed) <= brake) {
            fx = fLocked;
        } else {
            const float b = std::copysign(brake, needed);
            const float s1 = (s0 + dt * r * (motor - b) / inertia) / (1.0f + coupling);
            fx = k * s1;
        }
    }
    float w = SpinAgainstRoad(w0, motor, brake, fx, r, inertia, dt);

    float fxCurve = 0.0f, fyCurve = 0.0f;
    curves.Forces(ForwardSlip(w * r, v), sy, load, fxCurve, fyCurve);
    if (std::fabs(fx) > std::fabs(fxCurve)) {
        fx = std::copysign(std::fabs(fxCurve), fx);
        w = SpinAgainstRoad(w0, motor, brake, fx, r, inertia, dt);
    }
    float fy = -ky * vy / (1.0f + dt * ky / mass);
    if (std::fabs(fy) > std::fabs(fyCurve)) fy = std::copysign(std::fabs(fyCurve), fy);

    out.angularVelocity = Finite(w);
    out.forwardSlip = ForwardSlip(out.angularVelocity * r, v);
    out.sidewaysSlip = sy;
    out.forwardForce = Finite(fx);
    out.sidewaysForce = Finite(fy);
    out.aligningTorque = AligningTorque(out.sidewaysForce, sy);
    return out;
}

} // namespace carkit
