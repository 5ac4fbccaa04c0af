/*
 * Puts a body's settings, velocities, forces, pose and sleep state in front of a Bullet body,
 * which is there while _record is set. With a record, velocity and pose are read from and written
 * to Bullet; without one they come from fields kept here or from the transform. Setters check
 * their input, store it and, where the world must react, pass a change flag through Changed.
 * Forces and move targets wait in fields for the next step, while teleports and velocity changes
 * take effect at once. Enabling registers the body; disabling or destroying it takes it out again.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldRecords.h"

#include <algorithm>
#include <cmath>

namespace physics {

using engine::Quaternion;
using engine::Vector3;

Rigidbody::~Rigidbody() {
    if (_record) {
        // The world may be gone before the body, so it is looked up and tested first.
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(*this);
    }
}

void Rigidbody::Changed(unsigned what) {
    if (_record) PhysicsWorld::Current()->BodyChanged(*this, what);
}

void Rigidbody::SetMass(float kg) {
    if (!std::isfinite(kg)) return;
    // Zero or negative mass becomes 1e-7 kg, so the stored mass stays above zero and can be
    // divided by.
    _mass = std::max(kg, 1e-7f);
    Changed(body_change::kMass);
}

void Rigidbody::SetDrag(float perSecond) {
    if (std::isfinite(perSecond)) _drag = std::max(0.0f, perSecond);
}

void Rigidbody::SetAngularDrag(float perSecond) {
    if (std::isfinite(perSecond)) _angularDrag = std::max(0.0f, perSecond);
}

void Rigidbody::SetUseGravity(bool value) {
    _useGravity = value;
    Changed(body_change::kSettings);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (_isKinematic == value) return;
    _isKinematic = value;
    Changed(body_change::kRebuild);
}

void Rigidbody::SetConstraints(std::uint32_t flags) {
    // Bits outside the six axis flags are dropped: 0xFF is stored as 0x3F.
    _constraints = flags & FreezeAll;
    Changed(body_change::kSettings);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    if (!std::isnan(radiansPerSecond)) _maxAngularVelocity = std::max(0.0f, radiansPerSecond);
}

Vector3 Rigidbody::centerOfMass() const {
    if (_customCenterOfMass) return _centerOfMass;
    return _record ? _record->derivedCenterOfMass : Vector3{};
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    if (!local.IsFinite()) return;
    _customCenterOfMass = true;
    _centerOfMass = local;
    // The Bullet body's origin is the centre of mass, so moving it changes the offset between
    // object and body, not just the mass data.
    Changed(body_change::kRebuild);
}

void Rigidbody::ResetCenterOfMass() {
    _customCenterOfMass = false;
    Changed(body_change::kRebuild);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (_record) return FromBt(_record->rb()->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
    if (_customInertia) return _inertia;
    // unitInertia is per kilogram: 0.4 on an axis at 10 kg gives 4 kg m^2.
    return _record ? _record->unitInertia * _mass : Vector3{1, 1, 1};
}

Quaternion Rigidbody::inertiaTensorRotation() const { return _record ? _record->inertiaRotation : Quaternion::identity(); }

void Rigidbody::SetInertiaTensor(Vector3 principalMoments) {
    if (!principalMoments.IsFinite()) return;
    _customInertia = true;
    _inertia = {std::max(principalMoments.x, 0.0f), std::max(principalMoments.y, 0.0f), std::max(principalMoments.z, 0.0f)};
    Changed(body_change::kMass);
}

void Rigidbody::ResetInertiaTensor() {
    _customInertia = false;
    Changed(body_change::kMass);
}

Vector3 Rigidbody::velocity() const { return _record ? FromBt(_record->rb()->getLinearVelocity()) : _velocity; }

void Rigidbody::SetVelocity(Vector3 v) {
    if (!v.IsFinite()) return;
    if (!_record) {
        _velocity = v;
        return;
    }
    _record->rb()->setLinearVelocity(ToBt(v));
    if (!_isKinematic) WakeUp();
}

Vector3 Rigidbody::angularVelocity() const { return _record ? FromBt(_record->rb()->getAngularVelocity()) : _angularVelocity; }

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!w.IsFinite()) return;
    // Limited before the record test, so the value kept outside a world obeys the cap too: (0, 10,
    // 0) with a cap of 7 becomes (0, 7, 0).
    w = Vector3::ClampMagnitude(w, _maxAngularVelocity);
    if (!_record) {
        _angularVelocity = w;
        return;
    }
    _record->rb()->setAngularVelocity(ToBt(w));
    if (!_isKinematic) WakeUp();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    // Spin adds w x r: at 2 rad/s about y, a point 3 m along x from the centre of mass gains (0,
    // 0, -6) m/s.
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
    return GetPointVelocity(transform().TransformPoint(localPoint));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // A single NaN or infinity would spoil the whole sum gathered for the step.
    if (!force.IsFinite()) return;
    switch (mode) {
    case ForceMode::Force: _force += force; break;
    case ForceMode::Acceleration: _acceleration += force; break;
    case ForceMode::Impulse: _impulse += force; break;
    case ForceMode::VelocityChange: _velocityChange += force; break;
    }
    if (_record && !_isKinematic && IsSleeping()) WakeUp();
}

// The gathered sums are in the world frame, so the force is turned by the body's rotation at the
// time of the call, not at the step.
void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!torque.IsFinite()) return;
    switch (mode) {
    case ForceMode::Force: _torque += torque; break;
    case ForceMode::Acceleration: _angularAcceleration += torque; break;
    case ForceMode::Impulse: _angularImpulse += torque; break;
    case ForceMode::VelocityChange: _angularVelocityChange += torque; break;
    }
    if (_record && !_isKinematic && IsSleeping()) WakeUp();
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) { AddTorque(rotation() * localTorque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!force.IsFinite() || !worldPoint.IsFinite()) return;
    // AddForce and AddTorque in one: wheels call this four times a step per car.
    const Vector3 torque = Vector3::Cross(worldPoint - worldCenterOfMass(), force);
    // Both pointers must belong to the same mode, as the pairs differ in how mass and time enter.
    // A force of 10 N up, 2 m along x from the centre of mass, adds (0, 0, 20) to the torque.
    Vector3* linear = &_force;
    Vector3* angular = &_torque;
    switch (mode) {
    case ForceMode::Force: break;
    case ForceMode::Acceleration: linear = &_acceleration, angular = &_angularAcceleration; break;
    case ForceMode::Impulse: linear = &_impulse, angular = &_angularImpulse; break;
    case ForceMode::VelocityChange: linear = &_velocityChange, angular = &_angularVelocityChange; break;
    }
    *linear += force;
    // Finite inputs can still overflow in the cross product; the linear part is then kept and the
    // torque dropped.
    if (torque.IsFinite()) *angular += torque;
    if (_record && !_isKinematic && IsSleeping()) WakeUp();
}

// The object's pose is the Bullet body's with the centre-of-mass offset taken off again; each
// getter works out only its own half of that product.
Vector3 Rigidbody::position() const {
    if (!_record) return transform().position();
    return FromBt(_record->rb()->getWorldTransform()(_record->offsetInverse.getOrigin()));
}

Quaternion Rigidbody::rotation() const {
    if (!_record) return transform().rotation();
    BodyRecord& b = *_record;
    // Worked out once and kept in the record. Code that moves the Bullet body must clear
    // rotationKnown, as Teleport does, or this returns the old rotation.
    if (b.rotationKnown) return b.rotation;
    const btMatrix3x3 basis = b.rb()->getWorldTransform().getBasis() * b.offsetInverse.getBasis();
    btQuaternion q;
    basis.getRotation(q);
    b.rotation = FromBt(q);
    b.rotationKnown = true;
    return b.rotation;
}

void Rigidbody::Teleport(Vector3 p, Quaternion q) {
    transform().SetPositionAndRotation(p, q);
    if (!_record) return;
    BodyRecord& b = *_record;
    // Read back after the transform is set, rather than copied from p and q, so the record holds
    // exactly what the transform reports.
    b.lastPosition = transform().position();
    b.lastRotation = transform().rotation();
    // The offset takes the object's pose to the centre-of-mass pose Bullet works with, the reverse
    // of what position() and rotation() do.
    btTransform t = btTransform(ToBt(b.lastRotation), ToBt(b.lastPosition)) * b.offset;
    b.rb()->setWorldTransform(t);
    b.rotationKnown = false;
    b.rb()->setInterpolationWorldTransform(t);
    PhysicsWorld::Current()->_impl->NoteBodyPlaced(b);
}

void Rigidbody::SetPosition(Vector3 p) {
    if (p.IsFinite()) Teleport(p, rotation());
}

void Rigidbody::SetRotation(Quaternion q) {
    if (q.IsFinite()) Teleport(position(), q.normalized());
}

void Rigidbody::SetPositionAndRotation(Vector3 p, Quaternion q) {
    // A half that is not finite is replaced by the body's current one; when neither is finite
    // nothing moves.
    if (p.IsFinite() && q.IsFinite()) Teleport(p, q.normalized());
    else if (p.IsFinite()) Teleport(p, rotation());
    else if (q.IsFinite()) Teleport(position(), q.normalized());
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!p.IsFinite()) return;
    if (!_record) {
        transform().SetPosition(p);
        return;
    }
    // Just noted here, so a second call before the step replaces the first target.
    _hasMove = true;
    _movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!q.IsFinite()) return;
    if (!_record) {
        transform().SetRotation(q);
        return;
    }
    _hasMoveRotation = true;
    _moveRotation = q.normalized();
}

void Rigidbody::Sleep() {
    // Kept even without a record, where IsSleeping answers from it.
    _sleepRequested = true;
    if (!_record || _isKinematic) return;
    btRigidBody* rb = _record->rb();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    // Forced because Bullet's plain setActivationState ignores the change while the state is
    // DISABLE_DEACTIVATION, which is what WakeUp leaves behind.
    rb->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    _sleepRequested = false;
    if (!_record) return;
    // In this state Bullet does not put the body to sleep by itself.
    _record->rb()->forceActivationState(DISABLE_DEACTIVATION);
}

bool Rigidbody::IsSleeping() const {
    return _record ? _record->rb()->getActivationState() == ISLAND_SLEEPING : _sleepRequested;
}

void Rigidbody::OnEnabled() { PhysicsWorld::Get().Register(*this); }

void Rigidbody::OnDisabled() {
    if (_record) PhysicsWorld::Current()->Unregister(*this);
}

void Rigidbody::OnDestroyed() {
    if (_record) PhysicsWorld::Current()->Unregister(*this);
}

} // namespace physics
