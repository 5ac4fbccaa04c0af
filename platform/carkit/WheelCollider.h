#pragma once
#include "platform/carkit/FrictionCurve.h"
#include "platform/carkit/SurfaceTable.h"
#include "platform/carkit/TireModel.h"
#include "platform/carkit/WheelHit.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

#include <memory>
#include <string>

namespace physics {
class PhysicsWorld;
}

namespace carkit {

// A ray-cast wheel on a child object of a rigid body. The object's position is the wheel's mount:
// the wheel centre at full compression; the wheel hangs along the object's down axis. Each physics
// step it casts for the ground (never hitting its own body), pushes the body up with its spring
// and damper along the ground normal, and drives, brakes and steers it through the tyre model.
// A car controller steps its wheels itself; a wheel on any other body steps on its own.
class WheelCollider final : public engine::Script {
public:
    // ---- designer fields
    float radius = 0.34f;              // m
    float suspensionDistance = 0.2f;   // m of travel
    float spring = 55000.0f;           // N/m
    float damper = 3500.0f;            // N·s/m
    float targetPosition = 0.5f;       // rest point of the travel, 0 extended .. 1 compressed
    float forceAppPointDistance = 0.0f;// m above the contact point where the forces act
    float mass = 20.0f;                // kg of the wheel
    float motorTorque = 0.0f;          // N·m, signed, positive forward
    float brakeTorque = 0.0f;          // N·m, magnitude
    float steerAngle = 0.0f;           // degrees about the wheel's up axis, positive to the right
    float camber = 0.0f;               // degrees, leans the wheel model (no force of its own)
    float rollingResistance = 0.015f;  // share of the load that rolling costs
    float drivetrainInertia = 0.0f;    // kg·m² the engaged engine and gears add (set by the car)
    FrictionCurve forwardFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
    FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float loadSensitivity = 0.12f;     // see TireModel
    float pneumaticTrail = 0.035f;     // m, see TireModel
    // m the tyre rolls before its side slip follows a change of direction (the carcass deflects
    // first); at low speed the lag is held short so a standing car does not creep.
    float relaxationLength = 0.3f;
    physics::LayerMask layerMask = physics::LayerMask::DefaultRaycastLayers();
    // Friction by ground material; none means every ground is the default.
    std::shared_ptr<const SurfaceTable> surfaceTable;

    // ---- state of the last step
    bool isGrounded() const { return _grounded; }
    // False when the wheel is in the air; `hit` is then left alone.
    bool GetGroundHit(WheelHit& hit) const;
    const WheelHit* groundHit() const { return _grounded ? &_hit : nullptr; }  // GetGroundHit without a copy
    float rpm() const;                          // revolutions per minute, signed
    float angularVelocity() const { return _angularVelocity; } // rad/s
    float forwardSlip() const { return _grounded ? _hit.forwardSlip : 0.0f; }
    float sidewaysSlip() const { return _grounded ? _hit.sidewaysSlip : 0.0f; }
    float compression() const { return _compression; }          // m, 0 in the air
    float effectiveRadius() const;              // radius as used: never below a small minimum
    float inertia() const;                      // kg·m² of the wheel alone about its axle
    // Wheel centre and rotation (steer, camber and spin) in world space, for the wheel's model.
    void GetWorldPose(engine::Vector3& position, engine::Quaternion& rotation) const;
    // World box around the wheel at its present centre.
    physics::Bounds bounds() const;
    physics::Rigidbody* attachedRigidbody() const;

    // Share of the body's mass this wheel carries, kg; 0 (the default) divides the body's mass
    // evenly among its wheels.
    void SetMassShare(float kg) { _massShareOverride = kg; }
    float massShare() const;
    // A controller that steps this wheel itself; the wheel then skips its own physics-step hook.
    void SetSteppedByOwner(bool value) { _steppedByOwner = value; }
    // Stops the spin (after a teleport).
    void ResetSpin() {
        _angularVelocity = 0.0f;
        _sidewaysVelocity = 0.0f;
    }

    // The wheel's visible model (a child object with its meshes); none on a bare wheel.
    engine::Ref<engine::GameObject> wheelModel;
    // Detail a far car goes without (its level of detail switches them): turning the model with the
    // wheel and drawing skidmarks, for the renderer; a headless run draws neither.
    bool alignWheelModel = true;
    bool drawSkidmarks = true;
    // Puts a flat tyre back to full pressure.
    void Inflate() { _deflated = false; }
    void Deflate() { _deflated = true; }
    bool deflated() const { return _deflated; }

    // One physics step of a body as its wheels share it: the body's pose and motion read once, and
    // the wheels' pushes gathered to be handed to the body together.
    struct BodyStep {
        explicit BodyStep(physics::Rigidbody& body);
        // Velocity of the body's material at a world point (m/s).
        engine::Vector3 PointVelocity(engine::Vector3 point) const {
            return velocity + engine::Vector3::Cross(angularVelocity, point - centerOfMass);
        }
        void AddForceAtPosition(engine::Vector3 push, engine::Vector3 point) {
            force += push;
            torque += engine::Vector3::Cross(point - centerOfMass, push);
            pushed = true;
        }
        void AddForce(engine::Vector3 push) {
            force += push;
            pushed = true;
        }
        void AddTorque(engine::Vector3 turn) {
            torque += turn;
            pushed = true;
        }
        // Hands what was gathered to the body.
        void Apply();

        physics::Rigidbody& body;
        physics::PhysicsWorld& world;
        float gravity;  // m/s² of the world
        engine::Vector3 velocity, angularVelocity, centerOfMass;  // world
        // The body's object unless an object above it is scaled unevenly, else null: the mounts of
        // wheels right under it are then worked out from its pose here, without walking the
        // transforms.
        const engine::Transform* frame;
        engine::Vector3 position, scale;
        engine::Quaternion rotation;
        engine::Vector3 right, up, forward;  // its axes
        engine::Vector3 force, torque;       // gathered, world, about the centre of mass
        bool pushed = false;
    };

    // One physics step of `dt` seconds: ground query, suspension, tyre, forces on the body.
    void Step(float dt);
    // The same for a wheel on `body`'s body (its own, as found): the pushes are gathered there.
    void Step(float dt, BodyStep& body);
    // The mount's world position (the object's) in a step of the body. Inline: each wheel's step
    // and the car's steering take it.
    engine::Vector3 MountPosition(const BodyStep& body) const {
        const engine::Transform& t = transform();
        if (t.parent() != body.frame || !body.frame) return t.position();
        const engine::Vector3 local = engine::Vector3::Scale(body.scale, t.localPosition());
        return body.position + body.right * local.x + body.up * local.y + body.forward * local.z;
    }

protected:
    void OnPhysicsStep() override;
    void OnEnabled() override;

private:
    void FindBody();
    bool StepsHere(float dt, BodyStep& step);
    void Lift(float dt);
    // The mount and the object's axes in world space.
    struct Pose {
        engine::Vector3 mount, right, up, forward;
    };
    Pose PoseIn(const BodyStep& body) const;
    // Friction of the ground under the wheel; the default without a table.
    SurfaceFriction Surface(const physics::Collider* ground) { return surfaceTable ? TableSurface(ground) : SurfaceFriction{}; }
    SurfaceFriction TableSurface(const physics::Collider* ground);

    engine::Ref<physics::Rigidbody> _body;
    int _wheelsOnBody = 1;
    float _massShareOverride = 0.0f;
    bool _steppedByOwner = false;
    bool _grounded = false;
    bool _radiusWarned = false;
    float _angularVelocity = 0.0f;   // rad/s
    float _spinAngle = 0.0f;         // degrees, for the model
    float _sidewaysVelocity = 0.0f;  // m/s the tyre's contact patch slides sideways (relaxed)
    float _compression = 0.0f;       // m
    float _centerDrop = 0.0f;        // m below the mount
    WheelHit _hit;
    bool _deflated = false;
    struct SurfaceCache {
        const SurfaceTable* table = nullptr;
        const physics::Collider* collider = nullptr;
        std::string material;
        unsigned revision = 0;
        const SurfaceFriction* row = nullptr;  // in the table (rows stay put until removed)
    } _surface;
    // The tyre of the last step (the designer's curves scaled for the ground) and its prepared form.
    TireModel _tire;
    TireModel::Prepared _preparedTire{_tire};
    // The steering angle of the last step and its sine and cosine.
    float _steerDegrees = 0.0f;
    float _steerSin = 0.0f, _steerCos = 1.0f;
};

} // namespace carkit
