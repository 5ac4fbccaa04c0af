#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

#include <cstdint>

namespace physics {

struct BodyRecord;

// How AddForce and its kin read their argument.
enum class ForceMode {
    Force,          // newtons, over the step
    Acceleration,   // m/s^2 over the step, whatever the mass
    Impulse,        // newton-seconds, at once
    VelocityChange  // m/s at once, whatever the mass
};

// Axes a body may not move or turn about (world axes), as bit flags.
enum RigidbodyConstraints : std::uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// A simulated body: the colliders on its object and below it form its shape. The engine transform
// follows the body after every physics step; moving the transform by hand teleports the body.
// Forces are gathered and applied at the next step.
class Rigidbody final : public engine::Script {
public:
    Rigidbody() = default;
    explicit Rigidbody(float massKg) : _mass(massKg) {}
    ~Rigidbody() override;

    float mass() const { return _mass; }  // kg
    void SetMass(float kg);
    float drag() const { return _drag; }  // 1/s: velocity loses drag*dt of itself per step
    void SetDrag(float perSecond);
    float angularDrag() const { return _angularDrag; }  // 1/s
    void SetAngularDrag(float perSecond);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value);
    // A kinematic body is moved by its transform or MovePosition/MoveRotation and pushes others.
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool value);
    std::uint32_t constraints() const { return _constraints; }
    void SetConstraints(std::uint32_t flags);
    float maxAngularVelocity() const { return _maxAngularVelocity; }  // rad/s
    void SetMaxAngularVelocity(float radiansPerSecond);

    // Centre of mass in the object's local frame (metres). Derived from the colliders by volume
    // until set; ResetCenterOfMass goes back to the derived one.
    engine::Vector3 centerOfMass() const;
    void SetCenterOfMass(engine::Vector3 local);
    void ResetCenterOfMass();
    engine::Vector3 worldCenterOfMass() const;
    // Principal moments (kg m^2) and the rotation of their axes in the object's local frame.
    // Derived from the colliders until set.
    engine::Vector3 inertiaTensor() const;
    engine::Quaternion inertiaTensorRotation() const;
    void SetInertiaTensor(engine::Vector3 principalMoments);
    void ResetInertiaTensor();

    engine::Vector3 velocity() const;  // m/s, world
    void SetVelocity(engine::Vector3 metresPerSecond);
    engine::Vector3 angularVelocity() const;  // rad/s, world
    void SetAngularVelocity(engine::Vector3 radiansPerSecond);
    // Velocity of the body's material at a world point (m/s).
    engine::Vector3 GetPointVelocity(engine::Vector3 worldPoint) const;
    // Same, for a point in the object's local frame.
    engine::Vector3 GetRelativePointVelocity(engine::Vector3 localPoint) const;

    void AddForce(engine::Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(engine::Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(engine::Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(engine::Vector3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(engine::Vector3 force, engine::Vector3 worldPoint, ForceMode mode = ForceMode::Force);

    // The body's pose (the object's world pose). Setting it teleports body and transform at once.
    engine::Vector3 position() const;
    engine::Quaternion rotation() const;
    void SetPosition(engine::Vector3 p);
    void SetRotation(engine::Quaternion q);
    // Both at once (each kept only when finite): the body is placed once rather than twice.
    void SetPositionAndRotation(engine::Vector3 p, engine::Quaternion q);
    // Moves to the pose during the next step: a kinematic body sweeps there (pushing others);
    // a dynamic one is placed there.
    void MovePosition(engine::Vector3 p);
    void MoveRotation(engine::Quaternion q);

    // A sleeping body rests until something touches it or a force, velocity or move wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    friend struct BodyRecord;
    void Changed(unsigned what);
    void Teleport(engine::Vector3 p, engine::Quaternion q);

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    std::uint32_t _constraints = FreezeNone;
    float _maxAngularVelocity = 7.0f;
    bool _customCenterOfMass = false;
    engine::Vector3 _centerOfMass;
    bool _customInertia = false;
    engine::Vector3 _inertia{1, 1, 1};
    // State kept while the body is not in a world.
    engine::Vector3 _velocity;
    engine::Vector3 _angularVelocity;
    bool _sleepRequested = false;

    // Gathered since the last step (world frame).
    engine::Vector3 _force, _torque;                        // N, N m
    engine::Vector3 _impulse, _angularImpulse;              // N s, N m s
    engine::Vector3 _acceleration, _angularAcceleration;    // m/s^2, rad/s^2
    engine::Vector3 _velocityChange, _angularVelocityChange;// m/s, rad/s
    bool _hasMove = false;
    bool _hasMoveRotation = false;
    engine::Vector3 _movePosition;
    engine::Quaternion _moveRotation;

    BodyRecord* _record = nullptr;  // owned by the world while registered
};

} // namespace physics
