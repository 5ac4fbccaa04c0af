#pragma once
#include "platform/carkit/Axle.h"
#include "platform/carkit/CarEngine.h"
#include "platform/carkit/Clutch.h"
#include "platform/carkit/Differential.h"
#include "platform/carkit/Gearbox.h"
#include "platform/carkit/SteeringProcessor.h"
#include "platform/carkit/SurfaceTable.h"
#include "platform/carkit/TryGetComponentInChildren.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/carkit/VehicleInputs.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/physics/Rigidbody.h"

#include <array>
#include <memory>
#include <vector>

namespace carkit {

class VehicleAddons;
class VehicleLights;
class WheelCollider;

enum class DriveType { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };

// Drives a wheeled car on the car root (beside its physics::Rigidbody): reads the driver's inputs,
// runs engine, clutch, gearbox and differential, steers, brakes and boosts, then steps its wheels.
// Every designer field may be changed at run time (upgrades, customization, a garage).
class CarController final : public engine::Script {
public:
    // ---- designer data
    Axle frontAxle;   // steering by default
    Axle rearAxle;    // powered and handbraked by default
    DriveType driveType = DriveType::RearWheelDrive;
    float allWheelFrontShare = 0.4f;   // of the drive torque to the front in all-wheel drive

    CarEngine carEngine;
    Clutch clutch;
    Gearbox gearbox;
    Differential differential;         // of the powered axle (the rear one in all-wheel drive)

    float maxBrakeTorque = 3000.0f;    // N·m per wheel at full brake; upgrades change this
    float handbrakeTorque = 8000.0f;   // N·m per handbraked wheel
    float maxSteerAngle = 35.0f;       // degrees at full lock
    SteeringProcessor steering;        // smoothing, speed limit, counter-steer (off by default)
    float maxSpeed = 240.0f;           // km/h: no drive beyond it
    float dragCoefficient = 0.42f;     // N per (m/s)²

    bool useNOS = true;                // boost allowed
    float boostTorqueFactor = 0.6f;    // extra share of engine torque while boosting
    float nitroCapacity = 4.0f;        // s of boost in a full bottle
    float nitroRechargeRate = 0.25f;   // s of boost regained per second with the boost let go
    float nitroAmount = 4.0f;          // s of boost left
    bool revLimiter = false;           // cut the drive just below the red line

    // Driver aids, all off by default.
    bool ABS = false;                  // release a brake whose wheel locks
    bool TCS = false;                  // cut drive while the driven wheels spin
    bool ESP = false;                  // cut drive while the rear slides
    bool steeringHelper = false;       // damp yaw the driver does not ask for
    float steeringHelperStrength = 0.5f;
    // Drift aid: while the car slides with the driver on the power or the wheel, changes of the
    // slip angle are damped (an angle once found holds while the driver works it) and the angle is
    // kept below driftAssistMaxAngle; with both eased the car is left to straighten by itself.
    bool driftAssist = false;
    float driftAssistStrength = 3.0f;  // 1/s: yaw acceleration (rad/s²) per rad/s of slip-angle change
    float driftAssistMaxAngle = 50.0f; // degrees

    // Friction by ground, shared with the wheels.
    std::shared_ptr<const SurfaceTable> surfaceTable;

    // ---- control
    // When false the driver's inputs are ignored (read as zero) and the brakes are held.
    bool canControl = true;
    // Set while something outside drives the car (a network copy): direction is then left as set.
    bool externalControl = false;
    std::shared_ptr<VehicleInputProvider> inputProvider;

    // The given record drives the car instead of the provider, whatever canControl says, until
    // DisableOverrideInputs.
    void OverrideInputs(const VehicleInputs& inputs);
    void DisableOverrideInputs();
    bool overrideInputs() const { return _overrideInputs; }

    void StartEngine() { carEngine.StartEngine(); }
    void KillEngine() { carEngine.KillEngine(); }
    // Puts the car at a pose at rest: body, velocities and wheel spin.
    void Teleport(engine::Vector3 position, engine::Quaternion rotation);

    // ---- state of the last physics step
    // The inputs the car was driven with (zero while it cannot be controlled).
    const VehicleInputs& inputs() const { return _inputs; }
    float throttleInput() const { return _inputs.throttleInput; }
    float brakeInput() const { return _inputs.brakeInput; }
    float steerInput() const { return _inputs.steerInput; }
    float handbrakeInput() const { return _inputs.handbrakeInput; }
    float clutchInput() const { return _inputs.clutchInput; }
    float boostInput() const { return _inputs.boostInput; }
    // Steering after smoothing and the speed limit, -1..1.
    float processedSteerInput() const { return steering.processedSteerInput; }
    // +1 driving forward, -1 in reverse.
    int direction() const { return _direction; }
    void SetDirection(int value) { _direction = value < 0 ? -1 : 1; }
    // Signed speed along the car's heading, km/h (negative rolling backwards).
    float speed() const { return _speedKmh; }
    // Slip angle of the body, degrees: the travel against the nose, + when it is to the right of
    // it; 0 below walking pace and in reverse.
    float slipAngle() const { return _slipDegrees; }
    float engineRPM() const { return carEngine.rpm; }
    bool engineRunning() const { return carEngine.engineRunning; }
    bool engineStarting() const { return carEngine.engineStarting; }
    int currentGear() const { return gearbox.currentGear; }
    bool shiftingNow() const { return gearbox.shifting; }
    bool NGear() const { return gearbox.NGear(); }
    bool boosting() const { return _boosting; }

    physics::Rigidbody* rigidbody() const;
    // Both axles' wheels that are set, front left, front right, rear left, rear right.
    std::vector<WheelCollider*> AllWheels() const;
    // Fills the axles from the wheel colliders on the children when they are empty: by local
    // position, front is +z and left is -x.
    void AssignWheelsByPosition();

    // First T on a direct child of the car root, in child order; null when none has one. A part
    // found is kept while it lives on a direct child (parts are looked up every frame by several
    // components); a search that found nothing is made again on the next call.
    template <typename T>
    T* FindPart() const {
        static const char key = 0; // one per part type
        for (const FoundPart& part : _parts) {
            if (part.type != &key) continue;
            const engine::Component* holder = part.holder.Get();
            if (holder && holder->transform().parent() == &transform()) return static_cast<T*>(part.part);
            break;
        }
        T* found = TryGetComponentInChildren::Get<T>(transform());
        // Parts may be interfaces of a component: the component is what is watched.
        if (found) KeepPart(&key, dynamic_cast<engine::Component*>(found), found);
        return found;
    }
    // The car's lights part and add-ons holder, null when it has none.
    VehicleLights* lights() const;
    VehicleAddons* addons() const;
    // The light switches (all off without a lights part).
    bool lowBeamHeadLightsOn() const;
    bool highBeamHeadLightsOn() const;
    bool indicatorsLeft() const;
    bool indicatorsRight() const;
    bool indicatorsAll() const;

    // ---- events
    // Every collision of any car, when it begins.
    static inline engine::Event<CarController&, const engine::Collision&> OnCarCollision;
    // The active player car changed (raised by the scene manager).
    static inline engine::Event<CarController&> OnVehicleChanged;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    struct WheelSlot {
        WheelCollider* wheel;
        const Axle* axle;
    };
    // Both axles' wheels that are set into `wheels`, in AllWheels' order; their count.
    std::size_t SetWheels(std::array<WheelSlot, 4>& wheels) const;
    void ApplyAxleSettings(const Axle& axle, WheelCollider& wheel) const;
    void Drive(float dt, physics::Rigidbody& body);
    void KeepPart(const void* type, engine::Component* holder, void* part) const;
    // Front wheels' steering that points them along the front axle's travel, share of full lock.
    float TravelSteer(const WheelCollider::BodyStep& step, engine::Vector3 velocity) const;
    void AssistDrift(const WheelCollider::BodyStep& step, const VehicleInputs& in);
    // Engine torque (N·m) from the flywheel when the pedal was just let in on a revving engine.
    float ClutchKick(float dt, float rpmBefore, bool engaged);

    engine::Ref<physics::Rigidbody> _body;
    VehicleInputs _override;
    bool _overrideInputs = false;
    VehicleInputs _inputs;
    bool _holdBrakes = false;
    int _direction = 1;
    float _speedKmh = 0.0f;
    float _slipDegrees = 0.0f;
    float _slipRate = 0.0f;            // degrees per second, smoothed
    float _clutchKick = 0.0f;          // s left in which a released pedal may kick
    bool _boosting = false;
    Differential _secondDifferential;  // the front axle's in all-wheel drive
    struct FoundPart {
        const void* type;
        engine::Ref<engine::Component> holder;  // the part's component, to know it still lives
        void* part;                             // the part as the type it was asked for
    };
    mutable std::vector<FoundPart> _parts;  // FindPart's finds
};

} // namespace carkit
