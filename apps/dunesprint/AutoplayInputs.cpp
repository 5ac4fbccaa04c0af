#include "apps/dunesprint/AutoplayInputs.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using engine::Vector3;

float WrapAngle(float radians) {
    while (radians > engine::Mathf::PI) radians -= 2.0f * engine::Mathf::PI;
    while (radians < -engine::Mathf::PI) radians += 2.0f * engine::Mathf::PI;
    return radians;
}

float HeadingTo(const Vector3& from, const Vector3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

} // namespace

CarReading ReadCar(const carkit::CarController& car) {
    CarReading r;
    const engine::Transform& t = car.transform();
    r.position = t.position();
    const Vector3 forward = t.forward();
    r.heading = std::atan2(forward.x, forward.z);
    if (const physics::Rigidbody* body = car.rigidbody()) {
        const Vector3 v = body->velocity();
        const float along = Vector3::Dot(v, forward);
        const float across = Vector3::Dot(v, t.right());
        const float speed = std::hypot(along, across);
        r.speedKmh = speed * 3.6f;
        r.slipAngle = speed > 2.0f ? std::atan2(across, along) : 0.0f;
        r.yawRate = Vector3::Dot(body->angularVelocity(), t.up());
    }
    return r;
}

AutoplayInputs::AutoplayInputs(carkit::CarController& car) : _car(&car) {}

void AutoplayInputs::Intend(const DriveIntent& intent) {
    if (intent.mode != _intent.mode || intent.side != _intent.side) {
        _steps = 0;
        _kicking = intent.mode == DriveIntent::Mode::Drift;
    }
    _intent = intent;
}

carkit::VehicleInputs AutoplayInputs::ReadInputs() {
    carkit::CarController* car = _car.Get();
    if (!car) return {};
    ++_steps;
    const CarReading r = ReadCar(*car);
    // The steering input that points the front wheels along the travel, less what the car's own
    // counter-steer help already gives.
    const float ownHelp = car->steering.counterSteering ? std::clamp(car->steering.counterSteerFactor, 0.0f, 1.0f) : 0.0f;
    const float alongTravel =
        (1.0f - ownHelp) * r.slipAngle / (std::max(car->maxSteerAngle, 1.0f) * engine::Mathf::Deg2Rad);
    carkit::VehicleInputs in;
    switch (_intent.mode) {
    case DriveIntent::Mode::Hold:
        in.brakeInput = 1.0f;
        break;
    case DriveIntent::Mode::Cruise: {
        const float error = WrapAngle(HeadingTo(r.position, _intent.target) - r.heading);
        const float reach = std::clamp(12.0f / std::max(r.speedKmh, 1.0f), 0.25f, 1.0f);
        // While the car still slides, the front wheels follow the travel first.
        const float slide = std::fabs(r.slipAngle) > 0.1f ? 0.9f * alongTravel : 0.0f;
        in.steerInput = std::clamp(slide + std::clamp(1.4f * error, -reach, reach), -1.0f, 1.0f);
        const float kmh = std::fabs(error) > 1.0f ? std::min(_intent.targetKmh, 25.0f) : _intent.targetKmh;
        if (r.speedKmh < kmh - 3.0f) in.throttleInput = 1.0f;
        else if (r.speedKmh > kmh + 8.0f) in.brakeInput = 0.4f;
        else in.throttleInput = 0.35f;
        if (std::fabs(r.slipAngle) > 0.12f) in.throttleInput = std::min(in.throttleInput, 0.25f);
        break;
    }
    case DriveIntent::Mode::Drift: {
        const float side = static_cast<float>(_intent.side);
        const float angle = -side * r.slipAngle; // + while the rear is out on the proper side
        if (_kicking && (_steps > kKickSteps || angle >= kKickAngle)) _kicking = false;
        if (_kicking) {
            in.steerInput = side;
            in.handbrakeInput = 1.0f;
            in.throttleInput = 1.0f;
            _lastAngle = angle;
            break;
        }
        // Throttle and steering on the angle and how fast it changes: short of the angle, power
        // and steer in; past it, lift and steer out.
        const float rate = (angle - _lastAngle) / kStepSeconds; // rad/s
        _lastAngle = angle;
        // A faster car holds a wider angle, which costs speed, so the slide stays on a tight line.
        const float wanted = std::clamp(kDriftAngle + kAnglePerKmh * (r.speedKmh - kDriftKmh), kDriftAngle - 0.05f, 0.8f);
        const float error = wanted - angle;
        in.steerInput = std::clamp(side * (2.3f * error - 0.57f * rate) + 0.85f * alongTravel, -1.0f, 1.0f);
        in.throttleInput = std::clamp(0.6f + 2.9f * error - 0.7f * rate, 0.0f, 1.0f);
        if (r.speedKmh < kMinDriftKmh && angle < kDriftAngle + 0.2f) in.throttleInput = std::max(in.throttleInput, 0.9f);
        if (angle > wanted + 0.5f) in.throttleInput = 0.0f; // about to spin
        if (angle < 0.12f && r.speedKmh > 35.0f) _kicking = true, _steps = 0; // the rear grips again: kick once more
        break;
    }
    case DriveIntent::Mode::Straighten:
        in.steerInput = std::clamp(alongTravel, -1.0f, 1.0f);
        in.throttleInput = 0.2f;
        break;
    case DriveIntent::Mode::Charge:
        in.steerInput = std::clamp(alongTravel, -1.0f, 1.0f);
        in.throttleInput = 1.0f;
        break;
    }
    return in;
}

} // namespace app
