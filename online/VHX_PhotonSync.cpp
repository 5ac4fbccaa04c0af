/*
 * Keeps the copies of a car in step with its owner's. On the sending side OnSerializeView writes a
 * fresh CurrentState; on the receiving side ReadState checks the segment, and only an accepted one
 * replaces `received` and its arrival time. OnPhysicsStep runs independently of the packets: it
 * asks the view who owns the car and lets DriveCopy apply `received` to a copy, so a lost or
 * refused segment just leaves the older values in use. Collisions take their own path, a remote
 * call that OnStarted registers, OnCollisionEnter sends and SyncCollision applies.
 */
#include "online/VHX_PhotonSync.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

bool Finite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Limits the length of the vector: (300, 400, 0) has length 500 and still passes a limit of 500.
bool Within(engine::Vector3 v, float limit) { return Finite(v) && v.magnitude() <= limit; }
// Limits each axis alone: (90000, 90000, 0) passes a limit of 100000 although it is about 127279
// long.
bool InBox(engine::Vector3 v, float limit) {
    return Finite(v) && std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit;
}
bool Input(float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; }

// Whether every value of a received segment is in its range, in one pass without a test a value:
// true exactly when Fault finds none (a comparison that holds is false for NaN, and infinities
// fall outside every limit).
bool AllInRange(const VHX_PhotonSync::State& s) {
    using Sync = VHX_PhotonSync;
    const auto upTo = [](float v, float limit) { return std::abs(v) <= limit; };
    const engine::Quaternion q = s.rotation;
    const float norm = std::sqrt(engine::Quaternion::Dot(q, q));
    // The single & evaluates every term, which is fine as none has a side effect. Keep the limits
    // equal to those in Fault. ReadState asks Fault only when this test fails, so a limit
    // tightened here alone refuses nothing, and one loosened here alone lets values through that
    // Fault would have named.
    return upTo(s.gasInput, 1.0f) & upTo(s.brakeInput, 1.0f) & upTo(s.steerInput, 1.0f) &
           upTo(s.handbrakeInput, 1.0f) & upTo(s.boostInput, 1.0f) & upTo(s.clutchInput, 1.0f) &
           (s.engineRPM >= 0.0f) & (s.engineRPM <= Sync::kMaxRPM) & (s.gear >= -1) & (s.gear <= Sync::kMaxGear) &
           ((s.direction == 1) | (s.direction == -1)) & upTo(s.differentialOutputLeft, Sync::kMaxDifferentialTorque) &
           upTo(s.differentialOutputRight, Sync::kMaxDifferentialTorque) &
           upTo(s.position.x, Sync::kMaxCoordinateMetres) & upTo(s.position.y, Sync::kMaxCoordinateMetres) &
           upTo(s.position.z, Sync::kMaxCoordinateMetres) & (norm >= 0.5f) & (norm <= 1.5f) &
           (s.velocity.magnitude() <= Sync::kMaxSpeedMetresPerSecond) &
           (s.angularVelocity.magnitude() <= Sync::kMaxAngularRadiansPerSecond);
}

// The first fault of a received segment, or empty.
std::string_view Fault(const VHX_PhotonSync::State& s) {
    using Sync = VHX_PhotonSync;
    // The text returned here is also the cause under which ReadState reports to the reject log, so
    // each distinct text is warned about separately for a sender.
    for (float v : {s.gasInput, s.brakeInput, s.steerInput, s.handbrakeInput, s.boostInput, s.clutchInput})
        if (!Input(v)) return "input";
    if (!std::isfinite(s.engineRPM) || s.engineRPM < 0.0f || s.engineRPM > Sync::kMaxRPM) return "rpm";
    // `gearStateIndex` has no test of its own: GearStateFromCode turns any unknown code into park.
    if (s.gear < -1 || s.gear > Sync::kMaxGear) return "gear";
    if (s.direction != 1 && s.direction != -1) return "direction";
    for (float v : {s.differentialOutputLeft, s.differentialOutputRight})
        if (!std::isfinite(v) || std::abs(v) > Sync::kMaxDifferentialTorque) return "differential";
    if (!InBox(s.position, Sync::kMaxCoordinateMetres)) return "position";
    const engine::Quaternion q = s.rotation;
    const float norm = std::sqrt(engine::Quaternion::Dot(q, q));
    // A proper rotation has norm 1. The margin admits one that is slightly off, which ReadState
    // then normalizes, and keeps out a quaternion near zero, which has no direction to normalize
    // to.
    if (!std::isfinite(norm) || norm < 0.5f || norm > 1.5f) return "rotation";
    if (!Within(s.velocity, Sync::kMaxSpeedMetresPerSecond)) return "velocity";
    if (!Within(s.angularVelocity, Sync::kMaxAngularRadiansPerSecond)) return "angular velocity";
    return {};
}

} // namespace

// ---------------------------------------------------------------- the segment

[[gnu::hot]] void VHX_PhotonSync::WriteState(net::StateStream& stream, const State& s) {
    // The order and types here are the wire format. ReceiveInto in ReadState must list the same
    // fields in the same order, so a field added, moved or retyped has to change in both places
    // and on all devices at once.
    stream.SendAll(s.gasInput, s.brakeInput, s.steerInput, s.handbrakeInput, s.boostInput, s.clutchInput, s.engineRPM,
                   s.gear, s.changingGear, s.engineStarting, s.engineRunning, s.direction, s.gearStateIndex,
                   s.differentialOutputLeft, s.differentialOutputRight, s.lowBeamHeadLightsOn, s.highBeamHeadLightsOn,
                   s.indicatorsLeft, s.indicatorsRight, s.indicatorsAll, s.position, s.rotation, s.velocity,
                   s.angularVelocity);
}

[[gnu::hot]] std::optional<VHX_PhotonSync::State> VHX_PhotonSync::ReadState(net::StateStream& stream, std::string_view who,
                                                               int senderActor, net::RejectLog& rejects) {
    State s;
    // Reading goes into a local state, so a stream that fails halfway leaves nothing half updated:
    // the caller gets no value and keeps its previous one.
    const bool ok = stream.ReceiveInto(s.gasInput, s.brakeInput, s.steerInput, s.handbrakeInput, s.boostInput,
                                       s.clutchInput, s.engineRPM, s.gear, s.changingGear, s.engineStarting,
                                       s.engineRunning, s.direction, s.gearStateIndex, s.differentialOutputLeft,
                                       s.differentialOutputRight, s.lowBeamHeadLightsOn, s.highBeamHeadLightsOn,
                                       s.indicatorsLeft, s.indicatorsRight, s.indicatorsAll, s.position, s.rotation,
                                       s.velocity, s.angularVelocity);
    if (!ok) {
        rejects.Warn(senderActor, "stream",
                     fmt::format("Car state of {} from player {} not read: {}", who, senderActor, stream.Error()));
        return std::nullopt;
    }
    // The usual good segment costs only the one-pass test; the slower search for a name runs just
    // for a bad one.
    if (const std::string_view fault = AllInRange(s) ? std::string_view() : Fault(s); !fault.empty()) {
        rejects.Warn(senderActor, fault,
                     fmt::format("Car state of {} from player {} refused: its {} is out of range", who,
                                 senderActor, fault));
        return std::nullopt;
    }
    // The range test lets norms from 0.5 to 1.5 through, so the length is brought back to 1 before
    // the rotation reaches a transform or body.
    s.rotation = s.rotation.normalized();
    return s;
}

std::int32_t VHX_PhotonSync::GearStateCode(carkit::GearState state) {
    switch (state) {
    case carkit::GearState::Drive: return 1;
    case carkit::GearState::Reverse: return 2;
    case carkit::GearState::Neutral: return 3;
    case carkit::GearState::Park: return 4;
    }
    // Reached only by a value outside the four enumerators, which then travels as park, matching
    // how GearStateFromCode reads unknown codes.
    return 4;
}

carkit::GearState VHX_PhotonSync::GearStateFromCode(std::int32_t code) {
    switch (code) {
    case 1: return carkit::GearState::Drive;
    case 2: return carkit::GearState::Reverse;
    case 3: return carkit::GearState::Neutral;
    default: return carkit::GearState::Park;
    }
}

// ---------------------------------------------------------------- lifecycle

carkit::CarController* VHX_PhotonSync::CarController() {
    // The search up the hierarchy is repeated on each call until it finds a controller; after that
    // the kept reference answers.
    if (!_carController) _carController = gameObject().GetComponentInParent<carkit::CarController>();
    return _carController.Get();
}

void VHX_PhotonSync::OnCreated() { _view = gameObject().GetComponentInParent<net::NetworkView>(); }

void VHX_PhotonSync::OnEnabled() {
    net::NetworkScript::OnEnabled();
    GetInitialValues();
}

void VHX_PhotonSync::GetInitialValues() {
    const engine::Vector3 velocity = received.velocity;
    const engine::Vector3 angular = received.angularVelocity;
    const std::int32_t lastGearState = received.gearStateIndex;
    received = CurrentState();
    // The velocities keep what they held: a copy waits at its own pose, at rest, for the first state.
    received.velocity = velocity;
    received.angularVelocity = angular;
    // Without a controller CurrentState leaves the gear code at its default of 4, so the earlier
    // code is put back.
    if (CarController() == nullptr) received.gearStateIndex = lastGearState;
}

void VHX_PhotonSync::OnStarted() {
    // A second try for a view that OnCreated did not find. With none, OnPhysicsStep and
    // OnCollisionEnter return early too.
    if (!_view) _view = gameObject().GetComponentInParent<net::NetworkView>();
    net::NetworkView* view = _view.Get();
    if (!view) return;
    if (!view->IsObserved(*this)) (void)view->AddObserved(*this);
    // Each segment carries the whole state, so a lost one is made good by the next and needs no
    // resending.
    view->synchronization = net::SyncMode::Unreliable;
    if (!view->HasRemoteCall(kSyncCollisionCall)) {
        engine::Ref<VHX_PhotonSync> self(this);
        view->AddRemoteCall(kSyncCollisionCall, [self](std::span<const net::Value> args, const net::MessageInfo& info) {
            VHX_PhotonSync* sync = self.Get();
            if (!sync) return;
            // The count is tested before either argument is indexed, and get_if gives null for a
            // wrong type, so a malformed call ends in the refusal below. The order, view id and
            // then force, is the one OnCollisionEnter sends.
            const auto* id = args.size() == 2 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
            const auto* force = args.size() == 2 ? std::get_if<engine::Vector3>(&args[1]) : nullptr;
            // The impulse the owner shares is a tenth of a car-to-car hit: far below this.
            if (!id || !force || !Within(*force, 1.0e6f)) {
                sync->_rejects.Warn(info.senderActor, "collision",
                                    fmt::format("Collision of {} from player {} refused: bad arguments",
                                                sync->gameObject().name(), info.senderActor));
                return;
            }
            sync->SyncCollision(*id, *force);
        });
    }
}

VHX_PhotonSync::State VHX_PhotonSync::CurrentState() {
    State s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    carkit::CarController* car = CarController();
    // With no controller only the pose is real; the other values stay at their defaults.
    if (!car) return s;
    s.gasInput = car->throttleInput();
    s.brakeInput = car->brakeInput();
    s.steerInput = car->steerInput();
    s.handbrakeInput = car->handbrakeInput();
    s.boostInput = car->boostInput();
    s.clutchInput = car->clutchInput();
    s.engineRPM = car->engineRPM();
    s.gear = car->currentGear();
    s.changingGear = car->shiftingNow();
    s.engineStarting = car->engineStarting();
    s.engineRunning = car->engineRunning();
    s.direction = car->direction();
    s.gearStateIndex = GearStateCode(car->gearbox.gearState);
    s.differentialOutputLeft = car->differential.outputLeft;
    s.differentialOutputRight = car->differential.outputRight;
    s.lowBeamHeadLightsOn = car->lowBeamHeadLightsOn();
    s.highBeamHeadLightsOn = car->highBeamHeadLightsOn();
    s.indicatorsLeft = car->indicatorsLeft();
    s.indicatorsRight = car->indicatorsRight();
    s.indicatorsAll = car->indicatorsAll();
    if (physics::Rigidbody* body = car->rigidbody()) {
        s.velocity = body->velocity();
        s.angularVelocity = body->angularVelocity();
    }
    return s;
}

// ---------------------------------------------------------------- the stream

[[gnu::hot]] void VHX_PhotonSync::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    // Without a controller no segment travels either way, so every device's list still agrees.
    if (!CarController()) return;
    if (stream.IsWriting()) {
        WriteState(stream, CurrentState());
        return;
    }
    // One refused segment changes nothing here: `received` and `updateTime` stay a matching pair,
    // which the extrapolation in DriveCopy depends on.
    if (auto state = ReadState(stream, gameObject().name(), info.senderActor, _rejects)) {
        received = *state;
        // Arrival time on this device's own clock, the clock DriveCopy later subtracts it from.
        updateTime = engine::Time::time();
        stateReceived = true;
    }
}

// ---------------------------------------------------------------- every physics step

void VHX_PhotonSync::SetOverrides(carkit::CarController& car, bool copy) {
    car.externalControl = copy;
    // A car that was a copy and is now owned here must let go of the received inputs, or they
    // would go on driving it in place of the player's.
    if (!copy && car.overrideInputs()) car.DisableOverrideInputs();
    car.carEngine.overrideRPM = copy;
    car.clutch.overrideInput = copy;
    car.gearbox.overrideGear = copy;
    car.differential.overrideDifferential = copy;
}

void VHX_PhotonSync::OnPhysicsStep() {
    net::Client& client = net::Network::Client();
    carkit::CarController* car = CarController();
    net::NetworkView* view = _view.Get();
    if (!client.IsConnectedAndReady() || !car || !view) return;
    // Asked again at every step, so a change of owner takes effect at the next one.
    isMine = view->IsMine();
    // The flags are set in both directions, on for a copy and off for the owner's car. Under any
    // other ownership option they are left as they are.
    if (view->ownershipOption == net::OwnershipOption::Fixed) SetOverrides(*car, !isMine);
    if (isMine) return;
    DriveCopy(*car);
}

void VHX_PhotonSync::DriveCopy(carkit::CarController& car) {
    const State& r = received;
    const engine::Vector3 position = transform().position();
    // Measured to the received position, not to the extrapolated one. If updates stop, a copy that
    // has run 15 m past the last received position is put back on it.
    const float distance = engine::Vector3::Distance(position, r.position);
    engine::Vector3 newPosition = r.position;
    engine::Quaternion newRotation = r.rotation;
    if (distance < kSnapMetres) {
        // With a physics step of 0.02 s the factor is 0.06, so each step closes 6 percent of the
        // gap. The clamp matters for steps longer than a third of a second, where the copy would
        // otherwise overshoot its target.
        const float factor = std::clamp(engine::Time::fixedDeltaTime() * kSmoothingPerSecond, 0.0f, 1.0f);
        // At 20 m/s and 0.1 s after arrival the target lies 2 m beyond the received position. The
        // rotation is not extrapolated; it only eases toward the received one.
        const engine::Vector3 target = r.position + r.velocity * (engine::Time::time() - updateTime);
        newPosition = engine::Vector3::Lerp(position, target, factor);
        newRotation = engine::Quaternion::Lerp(transform().rotation(), r.rotation, factor);
    }
    physics::Rigidbody* body = car.rigidbody();
    // A car with a body is moved through it, and gets the owner's velocities as well so that the
    // physics carries it on in the same motion; the transform is written directly only when there
    // is no body.
    if (body) {
        body->SetPositionAndRotation(newPosition, newRotation);
        body->SetVelocity(r.velocity);
        body->SetAngularVelocity(r.angularVelocity);
    } else {
        transform().SetPositionAndRotation(newPosition, newRotation);
    }

    // VehicleInputs takes clutch before boost, the reverse of their order in State and on the
    // wire.
    car.OverrideInputs(carkit::VehicleInputs(r.gasInput, r.brakeInput, r.steerInput, r.handbrakeInput,
                                             r.clutchInput, r.boostInput));
    // SetOverrides only raises flags; the values that go with them are written here, at every
    // step.
    car.carEngine.engineStarting = r.engineStarting;
    car.carEngine.engineRunning = r.engineRunning;
    car.carEngine.rpm = r.engineRPM;
    car.clutch.OverrideInput(r.clutchInput);
    car.gearbox.OverrideGear(r.gear, GearStateFromCode(r.gearStateIndex));
    car.gearbox.shifting = r.changingGear;
    car.differential.OverrideOutputs(r.differentialOutputLeft, r.differentialOutputRight);
    car.SetDirection(r.direction);
    if (carkit::VehicleLights* lights = car.lights()) {
        lights->lowBeamHeadLightsOn = r.lowBeamHeadLightsOn;
        lights->highBeamHeadLightsOn = r.highBeamHeadLightsOn;
        lights->indicatorsLeft = r.indicatorsLeft;
        lights->indicatorsRight = r.indicatorsRight;
        lights->indicatorsAll = r.indicatorsAll;
    }
}

// ---------------------------------------------------------------- collisions

void VHX_PhotonSync::DampVelocity() {
    carkit::CarController* car = CarController();
    physics::Rigidbody* body = car ? car->rigidbody() : nullptr;
    if (!body) return;
    engine::Vector3 v = body->velocity();
    // Only the vertical part of the velocity is reduced, so the car keeps its horizontal speed. A
    // rise of 5 m/s becomes 4, and a spin of 5 rad/s becomes 1.
    v.y *= 0.8f;
    body->SetVelocity(v);
    body->SetAngularVelocity(body->angularVelocity() * 0.2f);
}

void VHX_PhotonSync::OnCollisionEnter(const engine::Collision& collision) {
    net::NetworkView* view = _view.Get();
    // Only the owner of this car reports its hits; otherwise every device that simulates a copy
    // would send the same one again.
    if (!view || !view->IsMine() || !collision.gameObject) return;
    VHX_PhotonSync* other = collision.gameObject->GetComponentInParent<VHX_PhotonSync>();
    net::NetworkView* otherView = other ? other->_view.Get() : nullptr;
    // Walls and other objects without this script are ignored, as is contact between parts of the
    // same car.
    if (!other || other == this || !otherView) return;
    if (dampVelocityOnCollision) DampVelocity();
    engine::Vector3 dir;
    if (!collision.contacts.empty()) {
        const engine::Vector3 offset = collision.contacts.front().point - otherView->transform().position();
        // A contact practically at the other car's origin gives no usable direction, so `dir` then
        // keeps its initial value.
        if (offset.magnitude() > 0.00001f) dir = offset.normalized();
    }
    // `dir` points from the other car's origin to the contact, so its negative pushes that car
    // away from the contact. With the contact on its +x side and an impulse of 20000, the force
    // sent is (-2000, 0, 0).
    const engine::Vector3 force = dir * -1.0f * collision.impulse.magnitude() * 0.1f;
    (void)net::Network::Client().SendRemoteCall(*otherView, kSyncCollisionCall, net::RemoteCallTarget::Others,
                                                false, {std::int32_t{otherView->viewId()}, force});
}

void VHX_PhotonSync::SyncCollision(int viewID, engine::Vector3 collisionForce) {
    net::NetworkView* view = _view.Get();
    // The id must be this car's own; a call naming another view does nothing.
    if (!view || view->viewId() != viewID) return;
    carkit::CarController* car = CarController();
    // Where this car is a copy, DriveCopy writes the received velocity over this push at its next
    // step, so the lasting effect comes from the owner's device and returns through the stream.
    if (physics::Rigidbody* body = car ? car->rigidbody() : nullptr)
        body->AddForce(collisionForce, physics::ForceMode::Impulse);
    if (dampVelocityOnCollision) DampVelocity();
}
