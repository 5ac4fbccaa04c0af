/*
 * Simulates the car once per physics step. OnPhysicsStep finds the body and calls Drive, which
 * picks and cleans the inputs, measures speed and slip, then runs steering, gearbox, clutch and
 * engine. That order matters: the clutch needs the gearbox's ratio and the engine needs the
 * clutch's engagement. The resulting torque passes the driver aids and the differentials, and only
 * when every wheel has its torques do the wheels step and push on the body.
 */
#include "platform/carkit/CarController.h"

#include "platform/carkit/Atan2.h"
#include "platform/carkit/DamageReceiver.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace carkit {

using engine::Vector3;

namespace {
constexpr float kMinSlipSpeed = 1.5f; // m/s: below it the slip angle is not worth taking
constexpr float kClutchDown = 0.5f;        // pedal travel that counts as pressed
constexpr float kClutchKickSeconds = 0.5f; // after a release, how long the flywheel may kick
constexpr float kClutchCapacity = 2.0f;    // torque the clutch carries, per N·m of the engine
constexpr float kRadPerSecToRPM = 60.0f / (2.0f * engine::Mathf::PI);
constexpr float kMsToKmh = 3.6f;

// std::clamp lets NaN through, and one NaN would spread into the torques. An infinite input
// becomes 0 as well, not the nearest limit.
float Clean(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// The driver's inputs clamped to their ranges, anything not finite read as zero.
VehicleInputs Sanitized(const VehicleInputs& raw) {
    VehicleInputs in = raw;
    in.throttleInput = Clean(in.throttleInput, 0.0f, 1.0f);
    in.brakeInput = Clean(in.brakeInput, 0.0f, 1.0f);
    in.steerInput = Clean(in.steerInput, -1.0f, 1.0f);
    in.handbrakeInput = Clean(in.handbrakeInput, 0.0f, 1.0f);
    in.clutchInput = Clean(in.clutchInput, 0.0f, 1.0f);
    in.boostInput = Clean(in.boostInput, 0.0f, 1.0f);
    return in;
}
} // namespace

void CarController::OverrideInputs(const VehicleInputs& inputs) {
    _override = inputs;
    _overrideInputs = true;
}

void CarController::DisableOverrideInputs() { _overrideInputs = false; }

physics::Rigidbody* CarController::rigidbody() const { return _body.Get(); }

// Keeps one entry per type: a find whose old holder has gone or moved overwrites its entry, so the
// list does not grow with repeated searches. Without a holder nothing is kept, because FindPart
// could not tell when the part dies.
void CarController::KeepPart(const void* type, engine::Component* holder, void* part) const {
    if (!holder) return;
    for (FoundPart& kept : _parts) {
        if (kept.type == type) {
            kept.holder = holder;
            kept.part = part;
            return;
        }
    }
    _parts.push_back({type, holder, part});
}

VehicleLights* CarController::lights() const { return FindPart<VehicleLights>(); }
VehicleAddons* CarController::addons() const { return FindPart<VehicleAddons>(); }
bool CarController::lowBeamHeadLightsOn() const { auto* l = lights(); return l && l->lowBeamHeadLightsOn; }
bool CarController::highBeamHeadLightsOn() const { auto* l = lights(); return l && l->highBeamHeadLightsOn; }
bool CarController::indicatorsLeft() const { auto* l = lights(); return l && l->indicatorsLeft; }
bool CarController::indicatorsRight() const { auto* l = lights(); return l && l->indicatorsRight; }
bool CarController::indicatorsAll() const { auto* l = lights(); return l && l->indicatorsAll; }

// Packs the wheels that are set without gaps, so an index is not a corner: with the front left
// missing, slot 0 is the front right. The axle pointer tells Drive where a wheel belongs.
inline std::size_t CarController::SetWheels(std::array<WheelSlot, 4>& wheels) const {
    std::size_t count = 0;
    for (const Axle* axle : {&frontAxle, &rearAxle}) {
        if (WheelCollider* w = axle->left.Get()) wheels[count++] = {w, axle};
        if (WheelCollider* w = axle->right.Get()) wheels[count++] = {w, axle};
    }
    return count;
}

std::vector<WheelCollider*> CarController::AllWheels() const {
    std::array<WheelSlot, 4> slots{};
    const std::size_t count = SetWheels(slots);
    std::vector<WheelCollider*> wheels;
    wheels.reserve(count);
    for (std::size_t i = 0; i < count; ++i) wheels.push_back(slots[i].wheel);
    return wheels;
}

void CarController::AssignWheelsByPosition() {
    if (frontAxle.left || frontAxle.right || rearAxle.left || rearAxle.right) return;
    const engine::Transform& root = transform();
    for (WheelCollider* wheel : gameObject().GetComponentsInChildren<WheelCollider>(true)) {
        const Vector3 local = root.InverseTransformPoint(wheel->transform().position());
        // A wheel at local x -0.75, z 1.3 goes to the front left. A z of exactly 0 counts as rear
        // and an x of exactly 0 as right; the first wheel found for a slot keeps it.
        Axle& axle = local.z > 0.0f ? frontAxle : rearAxle;
        engine::Ref<WheelCollider>& slot = local.x < 0.0f ? axle.left : axle.right;
        if (!slot) slot = wheel;
    }
}

void CarController::Teleport(Vector3 position, engine::Quaternion rotation) {
    if (physics::Rigidbody* body = rigidbody()) {
        body->SetPosition(position);
        body->SetRotation(rotation);
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    } else {
        transform().SetPositionAndRotation(position, rotation);
    }
    // Wheels left spinning would feed their old speed into the drivetrain on the next step.
    for (WheelCollider* wheel : AllWheels()) wheel->ResetSpin();
    _speedKmh = 0.0f;
}

void CarController::OnEnabled() {
    _body = GetComponent<physics::Rigidbody>();
    AssignWheelsByPosition();
    for (WheelCollider* wheel : AllWheels()) wheel->SetSteppedByOwner(true);
    if (VehicleSceneManager* manager = VehicleSceneManager::Instance()) manager->RegisterVehicle(*this);
}

void CarController::OnStarted() {
    if (!_body) _body = GetComponent<physics::Rigidbody>();
}

void CarController::OnDisabled() {
    for (WheelCollider* wheel : AllWheels()) wheel->SetSteppedByOwner(false);
    if (VehicleSceneManager* manager = VehicleSceneManager::Cached()) manager->UnregisterVehicle(*this);
}

void CarController::OnCollisionEnter(const engine::Collision& collision) {
    OnCarCollision.Raise(*this, collision);
    if (auto* damage = FindPart<DamageReceiver>()) damage->OnCollision(collision);
}

[[gnu::hot]] void CarController::OnPhysicsStep() {
    if (!_body) _body = GetComponent<physics::Rigidbody>();
    physics::Rigidbody* body = rigidbody();
    if (!body) return;
    Drive(engine::Time::fixedDeltaTime(), *body);
}

void CarController::ApplyAxleSettings(const Axle& axle, WheelCollider& wheel) const {
    // The axle is the source of these values: anything written straight to the wheel's copies is
    // overwritten on the next step.
    wheel.suspensionDistance = axle.suspension.distance;
    wheel.spring = axle.suspension.spring;
    wheel.damper = axle.suspension.damper;
    wheel.targetPosition = axle.suspension.targetPosition;
    wheel.camber = axle.camber;
    if (wheel.surfaceTable != surfaceTable) wheel.surfaceTable = surfaceTable; // a copy costs two atomic counts
    wheel.SetSteppedByOwner(true);
}

[[gnu::hot]] void CarController::Drive(float dt, physics::Rigidbody& body) {
    // Written this way round so that NaN leaves too; dt divides the slip rate and the flywheel
    // torque below.
    if (!(dt > 0.0f)) return;

    // Inputs: an override record first, then nothing while the car cannot be controlled.
    _holdBrakes = false;
    if (_overrideInputs) {
        _inputs = _override;
    } else if (!canControl) {
        _inputs.Clear();
        _holdBrakes = true;
    } else {
        _inputs = inputProvider ? inputProvider->ReadInputs() : VehicleInputs{};
    }
    const VehicleInputs in = Sanitized(_inputs);

    // The body's pose and motion once, for the car and its wheels, which gather their pushes in it.
    WheelCollider::BodyStep step(body);
    Vector3 velocity = step.velocity;
    if (!velocity.IsFinite()) velocity = Vector3::zero();
    const float speed = velocity.magnitude();
    const float along = Vector3::Dot(velocity, step.forward);
    _speedKmh = along * kMsToKmh;
    const float lastSlip = _slipDegrees;
    _slipDegrees = speed > kMinSlipSpeed && _speedKmh > 0.0f
                       ? Atan2(Vector3::Dot(velocity, step.right), along) * engine::Mathf::Rad2Deg
                       : 0.0f;
    // Moves halfway to the new rate each step, which evens out jumps. From 0, with the slip
    // growing 1 degree per 0.02 s step, the raw rate is 50 degrees per second and the smoothed one
    // reads 25, then 37.5.
    _slipRate += ((_slipDegrees - lastSlip) / dt - _slipRate) * 0.5f;

    // The wheels without a list on the heap: this runs every step for every car.
    std::array<WheelSlot, 4> slots{};
    const std::size_t wheelCount = SetWheels(slots);
    const std::span<const WheelSlot> wheels(slots.data(), wheelCount);

    // Steering. The front axle's travel only counts once the car slides into the counter-steer
    // help, so it is not worked out before.
    const float slipMagnitude = std::fabs(_slipDegrees);
    const float travelSteer = steering.CounterSteerShare(slipMagnitude) > 0.0f ? TravelSteer(step, velocity) : 0.0f;
    const float steerDegrees = steering.Update(dt, in.steerInput, _speedKmh, travelSteer, slipMagnitude) * maxSteerAngle;

    // Drivetrain.
    Axle& mainAxle = driveType == DriveType::FrontWheelDrive ? frontAxle : rearAxle;
    Axle* secondAxle = driveType == DriveType::AllWheelDrive ? &frontAxle : nullptr;
    auto powered = [&](const WheelSlot& slot) { return slot.axle == &mainAxle || slot.axle == secondAxle; };
    float spin = 0.0f, radius = 0.0f;
    int poweredCount = 0;
    for (const WheelSlot& slot : wheels) {
        if (!powered(slot)) continue;
        spin += slot.wheel->angularVelocity();
        radius += slot.wheel->effectiveRadius();
        ++poweredCount;
    }
    const float drivenRPM = poweredCount > 0 ? spin / static_cast<float>(poweredCount) * kRadPerSecToRPM : 0.0f;
    radius = poweredCount > 0 ? radius / static_cast<float>(poweredCount) : 0.34f;
    // Taken from the road speed, not from the wheels, so wheelspin does not enter the speed the
    // gearbox is given. At 72 km/h on a 0.34 m radius: 20 m/s, 58.8 rad/s, about 562 rpm before
    // the gear and final drive ratios.
    const float roadRPM = _speedKmh / kMsToKmh / radius * kRadPerSecToRPM;

    float throttle = in.throttleInput;
    float brake = in.brakeInput;
    gearbox.Update(dt, roadRPM * gearbox.Ratio() * differential.finalDriveRatio, carEngine.maxRPM, _speedKmh,
                   throttle, brake);
    // Swapped only after the gearbox has been given the pedals. From here on throttle means drive
    // and brake means slowing, while the record in still holds the pedals as pressed.
    if (gearbox.transmissionType == TransmissionType::Automatic && gearbox.gearState == GearState::Reverse)
        std::swap(throttle, brake); // the brake pedal drives backwards
    if (!externalControl) _direction = gearbox.gearState == GearState::Reverse ? -1 : 1;

    const float gearRatio = gearbox.Ratio();
    const float ratio = gearRatio * differential.finalDriveRatio;
    const bool engaged = !gearbox.shifting && gearRatio != 0.0f;  // as gearbox.Engaged()
    const float wheelRPMAtEngine = drivenRPM * ratio;
    // The pedal works in every gearbox: the automatic's own clutch is the one that slips at a launch.
    clutch.Update(engaged, in.clutchInput, wheelRPMAtEngine, carEngine.minRPM);
    // A pedal past half way keeps the timer full; once let up, it runs out in 0.5 s, which is 25
    // steps of 0.02 s.
    if (clutch.clutchInput > kClutchDown) _clutchKick = kClutchKickSeconds; // a kick follows the release
    else _clutchKick = std::max(_clutchKick - dt, 0.0f);
    const float rpmBefore = carEngine.rpm;
    // The throttle lifts while a gear changes.
    carEngine.Update(dt, gearbox.shifting ? 0.0f : throttle, wheelRPMAtEngine, clutch.engagement,
                     clutch.TorqueFactor() > 0.0f);
    const float flywheelTorque = ClutchKick(dt, rpmBefore, engaged);

    // nitroAmount counts seconds: with the defaults a full bottle lasts 4 s and takes 16 s to
    // refill from empty. Boost held without throttle neither drains nor refills it.
    _boosting = useNOS && in.boostInput > 0.1f && throttle > 0.1f && nitroAmount > 0.0f && carEngine.engineRunning;
    // The bottle refills only while the boost is let go, so an empty one does not flicker.
    if (_boosting)
        nitroAmount = std::max(nitroAmount - dt, 0.0f);
    else if (in.boostInput <= 0.1f)
        nitroAmount = std::min(nitroAmount + nitroRechargeRate * dt, nitroCapacity);

    float engineTorque = carEngine.OutputTorque(throttle) * (_boosting ? 1.0f + boostTorqueFactor : 1.0f);
    // The cuts from here to ESP touch only the engine's own torque; a clutch kick is added after
    // them and still reaches the wheels.
    if (std::fabs(_speedKmh) >= maxSpeed) engineTorque = 0.0f;
    if (revLimiter && carEngine.rpm >= carEngine.maxRPM * 0.97f) engineTorque = 0.0f;
    if (TCS) {
        for (const WheelSlot& slot : wheels) {
            // The ratio's sign turns slip in reverse, where driven wheels spin backwards, into a
            // positive figure. One spinning wheel is enough, and the break keeps the cut from
            // repeating: with both spinning, 400 N·m becomes 100, not 25.
            if (powered(slot) && slot.wheel->forwardSlip() * (ratio < 0.0f ? -1.0f : 1.0f) > 0.3f) {
                engineTorque *= 0.25f;
                break;
            }
        }
    }
    if (ESP) {
        const float rearSlide = std::max(std::fabs(rearAxle.left ? rearAxle.left->sidewaysSlip() : 0.0f),
                                         std::fabs(rearAxle.right ? rearAxle.right->sidewaysSlip() : 0.0f));
        if (rearSlide > 0.35f) engineTorque *= 0.5f;
    }
    // A negative ratio makes the torque push backwards. Engine braking below takes the ratio
    // without its sign, since it joins the brake torque, which is kept at 0 or above.
    const float driveTorque = (engineTorque + flywheelTorque) * clutch.TorqueFactor() * ratio;
    const float engineBraking =
        engaged ? carEngine.BrakingTorque(throttle) * clutch.engagement * std::fabs(ratio) : 0.0f;

    // Every wheel once: the axle's settings, steering, the engine's share of its inertia and the
    // brakes. The engaged engine turns with the driven wheels.
    const float coupled = carEngine.inertia * ratio * ratio * clutch.engagement /
                          static_cast<float>(std::max(poweredCount, 1));
    const float massShare = body.mass() / static_cast<float>(std::max<std::size_t>(wheelCount, 1));
    const bool absActive = ABS && std::fabs(_speedKmh) > 5.0f;
    const float brakeTorque = (_holdBrakes ? 1.0f : brake) * maxBrakeTorque;
    const float handbrake = in.handbrakeInput * handbrakeTorque;
    const float poweredBraking = poweredCount > 0 ? engineBraking / static_cast<float>(poweredCount) : 0.0f;
    for (const WheelSlot& slot : wheels) {
        WheelCollider& wheel = *slot.wheel;
        const Axle& axle = *slot.axle;
        ApplyAxleSettings(axle, wheel);
        wheel.SetMassShare(massShare);
        wheel.steerAngle = axle.isSteering ? steerDegrees : 0.0f;
        const bool driven = powered(slot);
        wheel.motorTorque = 0.0f;
        // Seen from the wheels, the engine's inertia grows with the square of the ratio. With an
        // inertia of 0.2, a ratio of 12, an engagement of 1 and two driven wheels, each carries
        // 0.2 * 144 / 2 = 14.4.
        wheel.drivetrainInertia = driven ? coupled : 0.0f;
        float torque = brakeTorque * std::max(axle.brakeShare, 0.0f);
        // Checked afresh each step, so the foot brake returns once the slip is back above -0.25.
        // The handbrake and engine braking are added after this and can still hold the wheel.
        if (absActive && wheel.forwardSlip() < -0.25f) torque = 0.0f;
        if (axle.isHandbrake) torque += handbrake;
        if (driven) torque += poweredBraking;
        wheel.brakeTorque = std::max(torque, 0.0f);
    }

    const float mainShare = secondAxle ? 1.0f - std::clamp(allWheelFrontShare, 0.0f, 1.0f) : 1.0f;
    auto splitTo = [&](Differential& diff, Axle& axle, float torque) {
        WheelCollider* l = axle.left.Get();
        WheelCollider* r = axle.right.Get();
        const float inertia = l ? l->inertia() : (r ? r->inertia() : 1.0f);
        diff.Split(torque, l ? l->angularVelocity() : 0.0f, r ? r->angularVelocity() : 0.0f, inertia, dt);
        // A missing wheel's share goes to the other one.
        if (l) l->motorTorque = r ? diff.outputLeft : diff.outputLeft + diff.outputRight;
        if (r) r->motorTorque = l ? diff.outputRight : diff.outputLeft + diff.outputRight;
    };
    splitTo(differential, mainAxle, driveTorque * mainShare);
    if (secondAxle) {
        // Copied every step so a change to differential reaches both axles. The final drive ratio
        // is left out, as driveTorque already holds it.
        _secondDifferential.differentialType = differential.differentialType;
        _secondDifferential.limitedSlipBias = differential.limitedSlipBias;
        _secondDifferential.limitedSlipPreload = differential.limitedSlipPreload;
        splitTo(_secondDifferential, *secondAxle, driveTorque * (1.0f - mainShare));
    }

    // Air.
    const Vector3 drag = velocity * (-speed * std::max(dragCoefficient, 0.0f));
    if (drag.IsFinite()) step.AddForce(drag);
    if (steeringHelper) {
        const float yawRate = Vector3::Dot(body.angularVelocity(), step.up);
        // The damping fades as the driver steers. At a yaw of 1 rad/s, strength 0.5 and half
        // steering, the yaw is slowed by 0.25 rad/s²; at full steering nothing is added.
        const float free = 1.0f - std::fabs(steering.processedSteerInput);
        if (std::isfinite(yawRate)) body.AddTorque(step.up * (-yawRate * steeringHelperStrength * free), physics::ForceMode::Acceleration);
    }

    AssistDrift(step, in);

    // Each wheel's torques, angle and mass share are set by now. Apply has to follow the loop, or
    // the pushes gathered in it would be missing.
    for (const WheelSlot& slot : wheels) slot.wheel->Step(dt, step);
    step.Apply();
}

// The helpers of Drive are inline there: each runs once a step.
inline float CarController::ClutchKick(float dt, float rpmBefore, bool engaged) {
    // A clutch let in on an engine revved above the wheels: the flywheel's spin goes into the
    // drive as fast as the clutch can carry it, instead of the engine speed snapping down.
    if (_clutchKick <= 0.0f || clutch.clutchInput > kClutchDown || !engaged || carEngine.overrideRPM) return 0.0f;
    const float drop = rpmBefore - carEngine.rpm;
    if (!(drop > 0.0f) || !(carEngine.inertia > 0.0f)) return 0.0f;
    const float capacity = kClutchCapacity * std::max(carEngine.maxEngineTorque, 0.0f); // N·m
    // With an inertia of 0.2, 400 N·m of engine torque and a 0.02 s step, the clutch carries 800
    // N·m and can take 80 rad/s, about 764 rpm. An engine falling from 5000 to 2000 rpm is then
    // set to 4236, and 800 N·m is returned.
    const float maxDrop = capacity * dt / carEngine.inertia * kRadPerSecToRPM;
    const float taken = std::min(drop, maxDrop);
    carEngine.rpm = rpmBefore - taken;
    return carEngine.inertia * (taken / kRadPerSecToRPM) / dt;
}

inline float CarController::TravelSteer(const WheelCollider::BodyStep& step, Vector3 velocity) const {
    const Vector3 forward = step.forward, right = step.right;
    const float along = Vector3::Dot(velocity, forward);
    if (along < kMinSlipSpeed) return 0.0f;
    // The front axle moves sideways with the body and with the yaw about the centre of mass.
    Vector3 axle = Vector3::zero();
    int count = 0;
    for (WheelCollider* wheel : {frontAxle.left.Get(), frontAxle.right.Get()}) {
        if (!wheel) continue;
        axle += wheel->MountPosition(step);
        ++count;
    }
    if (count == 0) return 0.0f;
    axle = axle / static_cast<float>(count);
    const Vector3 axleVelocity = step.PointVelocity(axle);
    const float across = Vector3::Dot(axleVelocity, right);
    // The forward part is held at 1.5 m/s or more, so an axle that yaw carries sideways or back
    // still gives an angle under 90 degrees.
    const float degrees =
        Atan2(across, std::max(Vector3::Dot(axleVelocity, forward), kMinSlipSpeed)) * engine::Mathf::Rad2Deg;
    // With a lock of 35, 17.5 degrees of travel gives 0.5. Nothing is clamped here, so a wide
    // slide gives more than 1.
    return std::isfinite(degrees) ? degrees / std::max(maxSteerAngle, 1.0f) : 0.0f;
}

inline void CarController::AssistDrift(const WheelCollider::BodyStep& step, const VehicleInputs& in) {
    // Drive sets a slip of exactly 0 at low speed and in reverse, so the aid rests there.
    if (!driftAssist || _slipDegrees == 0.0f || !std::isfinite(_slipRate)) return;
    const float slip = std::fabs(_slipDegrees);
    // In from 4 to 10 degrees of slip, and only while the driver works the car.
    const float share = std::clamp((slip - 4.0f) / 6.0f, 0.0f, 1.0f);
    const float working = std::max(std::fabs(in.steerInput), in.throttleInput);
    // Turns the nose the way the travel is swinging, which slows the change of angle. At 7 degrees
    // of slip growing by 20 degrees per second, with strength 3 and full throttle: 3 * 20 * 0.5 =
    // 30 degrees per second squared.
    float yaw = std::max(driftAssistStrength, 0.0f) * _slipRate * share * working;
    const float limit = std::max(driftAssistMaxAngle, 5.0f);
    // Works whatever the driver's inputs are. At a slip of 55 against a limit of 50 it adds 40
    // degrees per second squared, and at -55 it adds -40.
    if (slip > limit) yaw += 8.0f * (_slipDegrees - std::copysign(limit, _slipDegrees));
    yaw *= engine::Mathf::Deg2Rad;
    if (std::isfinite(yaw) && yaw != 0.0f) step.body.AddTorque(step.up * yaw, physics::ForceMode::Acceleration);
}

} // namespace carkit
