#include "platform/carkit/WheelCollider.h"

#include "platform/carkit/Finite.h"
#include "platform/carkit/Suspension.h"
#include "platform/carkit/TireModel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace carkit {

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kMinRadius = 0.05f; // m: below this the tyre maths has nothing to roll on
constexpr float kStandardGravity = 9.81f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The model's spin angle after turning `radians` more, in [0, 360) degrees: wrapped only when it
// leaves the range, which a step seldom makes it do.
float Turned(float degrees, float radians) {
    const float turned = degrees + radians * engine::Mathf::Rad2Deg;
    return turned >= 0.0f && turned < 360.0f ? turned : engine::Mathf::Repeat(turned, 360.0f);
}

// The tyre a step builds is compared with the last one as bytes.
static_assert(sizeof(TireModel) == 12 * sizeof(float) && std::is_trivially_copyable_v<TireModel>);

bool EvenlyScaledAbove(const engine::Transform& t) {
    for (const engine::Transform* above = t.parent(); above; above = above->parent()) {
        const Vector3 s = above->localScale();
        if (!(s.x == s.y && s.y == s.z)) return false;
    }
    return true;
}

float Gravity(const physics::PhysicsWorld& world) {
    const float g = world.gravity().magnitude();
    return std::isfinite(g) ? g : kStandardGravity;
}
} // namespace

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!_grounded) return false;
    hit = _hit;
    return true;
}

float WheelCollider::rpm() const { return _angularVelocity * 60.0f / (2.0f * engine::Mathf::PI); }

float WheelCollider::effectiveRadius() const {
    return std::isfinite(radius) ? std::max(radius, kMinRadius) : kMinRadius;
}

float WheelCollider::inertia() const {
    const float m = std::isfinite(mass) ? std::max(mass, 1.0f) : 1.0f;
    const float r = effectiveRadius();
    return 0.5f * m * r * r;
}

physics::Rigidbody* WheelCollider::attachedRigidbody() const { return _body.Get(); }

float WheelCollider::massShare() const {
    if (_massShareOverride > 0.0f) return _massShareOverride;
    const physics::Rigidbody* body = _body.Get();
    if (!body) return 1.0f;
    return body->mass() / static_cast<float>(std::max(_wheelsOnBody, 1));
}

void WheelCollider::OnEnabled() { FindBody(); }

SurfaceFriction WheelCollider::TableSurface(const physics::Collider* ground) {
    if (!ground) return surfaceTable->defaultFriction;
    // The same ground as last step is the usual case: skip the table's hashing then.
    if (_surface.table != surfaceTable.get() || _surface.collider != ground || _surface.material != ground->material()) {
        _surface.table = surfaceTable.get();
        _surface.collider = ground;
        _surface.material = ground->material();
        _surface.row = &surfaceTable->Lookup(_surface.material);
        _surface.revision = surfaceTable->revision();
    } else if (_surface.revision != surfaceTable->revision()) {
        _surface.row = &surfaceTable->Lookup(_surface.material);
        _surface.revision = surfaceTable->revision();
    }
    return *_surface.row;
}

void WheelCollider::FindBody() {
    _body = gameObject().GetComponentInParent<physics::Rigidbody>();
    if (physics::Rigidbody* body = _body.Get())
        _wheelsOnBody = std::max(1, static_cast<int>(body->gameObject().GetComponentsInChildren<WheelCollider>().size()));
}

void WheelCollider::OnPhysicsStep() {
    if (_steppedByOwner) return;
    FindBody(); // wheels may be added or removed between steps
    Step(engine::Time::fixedDeltaTime());
}

// Out of line: a wheel in the air is the less usual case, and its code need not crowd the step's.
[[gnu::noinline]] void WheelCollider::Lift(float dt) {
    _grounded = false;
    _sidewaysVelocity = 0.0f;
    _compression = 0.0f;
    _centerDrop = std::max(std::isfinite(suspensionDistance) ? suspensionDistance : 0.0f, 0.0f);
    const float extra = std::isfinite(drivetrainInertia) ? std::max(drivetrainInertia, 0.0f) : 0.0f;
    _angularVelocity = TireModel::SpinFree(_angularVelocity, motorTorque, brakeTorque, inertia() + extra, dt);
    _spinAngle = Turned(_spinAngle, _angularVelocity * dt);
}

[[gnu::hot]] WheelCollider::BodyStep::BodyStep(physics::Rigidbody& rigidbody)
    : body(rigidbody),
      world(physics::PhysicsWorld::Get()),
      gravity(Gravity(world)),
      velocity(rigidbody.velocity()),
      angularVelocity(rigidbody.angularVelocity()),
      centerOfMass(rigidbody.worldCenterOfMass()),
      force(Vector3::zero()),
      torque(Vector3::zero()) {
    const engine::Transform& t = rigidbody.transform();
    if (!t.parent()) {
        frame = &t;
        position = t.localPosition();
        scale = t.localScale();
        rotation = t.localRotation();
    } else {
        // A body under other objects: its world pose, worked out once here, serves the mounts of
        // its wheels while no object above it stretches unevenly (then the world scale is no
        // plain scale, and the wheels walk their transforms).
        frame = EvenlyScaledAbove(t) ? &t : nullptr;
        position = t.position();
        scale = t.lossyScale();
        rotation = t.rotation();
    }
    rotation.Axes(right, up, forward);
}

[[gnu::hot]] void WheelCollider::BodyStep::Apply() {
    if (!pushed) return;
    body.AddForce(force);
    body.AddTorque(torque);
}

// Inline: each wheel's step takes it.
inline WheelCollider::Pose WheelCollider::PoseIn(const BodyStep& body) const {
    const engine::Transform& t = transform();
    Pose pose;
    if (t.parent() == body.frame && body.frame) {
        pose.mount = MountPosition(body);
        const Quaternion turn = t.localRotation();
        if (turn == Quaternion::identity()) {
            pose.right = body.right;
            pose.up = body.up;
            pose.forward = body.forward;
        } else {
            (body.rotation * turn).Axes(pose.right, pose.up, pose.forward);
        }
    } else {
        pose.mount = t.position();
        t.rotation().Axes(pose.right, pose.up, pose.forward);
    }
    return pose;
}

void WheelCollider::Step(float dt) {
    // A switched-off wheel (one knocked off the car) carries nothing.
    if (!enabled()) {
        _grounded = false;
        return;
    }
    if (!_body) FindBody();
    physics::Rigidbody* body = _body.Get();
    if (!body) {
        _grounded = false;
        return;
    }
    BodyStep step(*body);
    Step(dt, step);
    step.Apply();
}

// Cold: what the usual step does not meet. True when the step is to go on here after all.
[[gnu::cold, gnu::noinline]] bool WheelCollider::StepsHere(float dt, BodyStep& step) {
    if (!enabled()) {
        _grounded = false;
        return false;
    }
    if (!_body) FindBody();
    physics::Rigidbody* body = _body.Get();
    if (body != &step.body) {
        if (body) Step(dt); // not the body it was handed: on its own
        else _grounded = false;
        return false;
    }
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        _grounded = false;
        return false;
    }
    if (!(radius >= kMinRadius) && !_radiusWarned) {
        _radiusWarned = true;
        engine::Log::Warning("Wheel " + gameObject().name() + " has a radius below " + std::to_string(kMinRadius) +
                             " m; using that instead");
    }
    return true;
}

[[gnu::hot]] void WheelCollider::Step(float dt, BodyStep& step) {
    // One test for the usual case (an enabled wheel of the body handed, a step to take, a radius
    // to roll on); the rest is out of the way of the code every wheel runs every step.
    if (!enabled() || _body.Get() != &step.body || !(dt > 0.0f && dt < kInfinity) || !(radius >= kMinRadius))
        [[unlikely]] {
        if (!StepsHere(dt, step)) return;
    }
    physics::Rigidbody* body = &step.body;
    const float r = effectiveRadius();
    const float travel = std::isfinite(suspensionDistance) ? std::max(suspensionDistance, 0.0f) : 0.0f;
    const Pose pose = PoseIn(step);
    const Vector3 mount = pose.mount, right = pose.right, up = pose.up, forward = pose.forward;
    if (!AllFinite(up, mount)) [[unlikely]] {
        Lift(dt);
        return;
    }

    const float length = travel + r;
    physics::RayContact contact;
    const bool found = step.world.RaycastNearest(mount, -up, length, layerMask, physics::QueryTriggerInteraction::Ignore,
                                                 body, contact);
    const physics::RayContact* ground = found ? &contact : nullptr;
    if (!ground || !AllFinite(ground->point, ground->normal)) {
        Lift(dt);
        return;
    }

    _compression = length - ground->distance;
    _centerDrop = std::max(ground->distance - r, 0.0f);
    const Vector3 center = mount - up * _centerDrop;
    Vector3 normal = ground->normal.normalized();
    if (normal.sqrMagnitude() < 0.5f) normal = up;

    Vector3 velocity = step.PointVelocity(center);
    if (physics::Rigidbody* other = ground->rigidbody) velocity -= other->GetPointVelocity(ground->point);

    const Suspension suspension{travel, spring, damper, targetPosition};
    const float carried = massShare();
    const float load = suspension.Force(_compression, -Vector3::Dot(velocity, up), carried * step.gravity);

    // The heading turned by the steering about the object's up axis; the angle's sine and cosine
    // are kept while it holds.
    Vector3 heading = forward;
    if (const float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f; steer != 0.0f) {
        if (steer != _steerDegrees) {
            _steerDegrees = steer;
            _steerSin = std::sin(steer * engine::Mathf::Deg2Rad);
            _steerCos = std::cos(steer * engine::Mathf::Deg2Rad);
        }
        heading = forward * _steerCos + right * _steerSin;
    }
    // Along the ground (the normal is of unit length here).
    Vector3 forwardDir = (heading - normal * Vector3::Dot(heading, normal)).normalized();
    if (forwardDir.sqrMagnitude() < 0.5f) forwardDir = Vector3::Cross(right, normal).normalized();
    const Vector3 sidewaysDir = Vector3::Cross(normal, forwardDir);

    const SurfaceFriction surface = Surface(ground->collider);
    TireModel tire;
    tire.loadSensitivity = loadSensitivity;
    tire.pneumaticTrail = pneumaticTrail;
    tire.forwardFriction = forwardFriction;
    tire.forwardFriction.stiffness *= surface.forwardStiffness;
    tire.sidewaysFriction = sidewaysFriction;
    tire.sidewaysFriction.stiffness *= surface.sidewaysStiffness;
    // Compared as bytes: a handful of wide compares instead of a test per field (a curve with a NaN
    // in it is then seen as unchanged, which it is).
    if (std::memcmp(&tire, &_tire, sizeof tire) != 0) {
        _tire = tire;
        _preparedTire = TireModel::Prepared(_tire);
    }

    TireInput in;
    in.forwardVelocity = Vector3::Dot(velocity, forwardDir);
    // First-order lag of the side slip over the relaxation length, never slower than a third of
    // the way per step so that the lag cannot wind up at walking pace.
    const float sideways = Vector3::Dot(velocity, sidewaysDir);
    const float relax = std::isfinite(relaxationLength) && relaxationLength > 1e-3f ? relaxationLength : 1e-3f;
    const float follow = std::clamp(std::fabs(in.forwardVelocity) * dt / relax, 0.35f, 1.0f);
    _sidewaysVelocity = std::isfinite(_sidewaysVelocity) ? _sidewaysVelocity + (sideways - _sidewaysVelocity) * follow : sideways;
    in.sidewaysVelocity = _sidewaysVelocity;
    in.normalForce = load;
    in.radius = r;
    in.inertia = inertia() + (std::isfinite(drivetrainInertia) ? std::max(drivetrainInertia, 0.0f) : 0.0f);
    in.angularVelocity = _angularVelocity;
    in.motorTorque = motorTorque;
    in.brakeTorque = std::max(brakeTorque, 0.0f) + std::max(rollingResistance * surface.damp, 0.0f) * load * r;
    in.massShare = carried;
    const TireOutput out = _preparedTire.Step(in, dt);
    _angularVelocity = out.angularVelocity;
    _spinAngle = Turned(_spinAngle, _angularVelocity * dt);

    const Vector3 force = normal * load + forwardDir * out.forwardForce + sidewaysDir * out.sidewaysForce;
    const float appDistance = std::isfinite(forceAppPointDistance) ? forceAppPointDistance : 0.0f;
    if (force.IsFinite()) {
        step.AddForceAtPosition(force, ground->point + up * appDistance);
        if (std::isfinite(out.aligningTorque) && out.aligningTorque != 0.0f) step.AddTorque(normal * out.aligningTorque);
        if (physics::Rigidbody* other = ground->rigidbody; other && !other->isKinematic())
            other->AddForceAtPosition(-force, ground->point);
    }

    _grounded = true;
    _hit.point = ground->point;
    _hit.normal = normal;
    _hit.forwardDir = forwardDir;
    _hit.sidewaysDir = sidewaysDir;
    _hit.force = load;
    _hit.forwardSlip = out.forwardSlip;
    _hit.sidewaysSlip = out.sidewaysSlip;
    if (_hit.collider.Get() != ground->collider) _hit.collider = ground->collider; // a handle costs a count
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const engine::Transform& t = transform();
    position = t.position() - t.up() * _centerDrop;
    const float lean = t.localPosition().x < 0.0f ? camber : -camber;
    rotation = t.rotation() * Quaternion::Euler(0.0f, steerAngle, lean) * Quaternion::Euler(_spinAngle, 0.0f, 0.0f);
}

physics::Bounds WheelCollider::bounds() const {
    Vector3 position;
    Quaternion rotation;
    GetWorldPose(position, rotation);
    const float r = effectiveRadius();
    return physics::Bounds{position, Vector3{r, r, r}};
}

} // namespace carkit
