#pragma once
// Test drivers for the handling tests: what a player does with a keyboard, what a steady hand does,
// and a log of the car's slip angle against time.
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace carkit_test {

// The car's slip angle β = atan2(v·right, v·forward) in degrees (0 below walking pace), its yaw
// rate in degrees per second (+ turning right) and its speed over the ground in km/h.
struct CarMotion {
    float betaDegrees = 0.0f;
    float yawRateDegrees = 0.0f;
    float speedKmh = 0.0f;

    static CarMotion Of(const carkit::CarController& car) {
        CarMotion m;
        const physics::Rigidbody* body = car.rigidbody();
        if (!body) return m;
        const engine::Transform& t = car.transform();
        const engine::Vector3 v = body->velocity();
        const float along = engine::Vector3::Dot(v, t.forward());
        const float across = engine::Vector3::Dot(v, t.right());
        m.speedKmh = std::hypot(along, across) * 3.6f;
        m.betaDegrees = m.speedKmh > 5.0f ? std::atan2(across, along) * engine::Mathf::Rad2Deg : 0.0f;
        m.yawRateDegrees = engine::Vector3::Dot(body->angularVelocity(), t.up()) * engine::Mathf::Rad2Deg;
        return m;
    }
};

// β, yaw rate and speed sampled once a frame.
struct MotionLog {
    struct Sample {
        float seconds;
        CarMotion motion;
    };
    std::vector<Sample> samples;

    void Add(float seconds, const CarMotion& m) { samples.push_back({seconds, m}); }
    // Longest stretch (s) in which the drift angle (β against the side, degrees) stayed in [lo, hi].
    float LongestWithin(float lo, float hi, int side) const {
        float best = 0.0f, start = -1.0f;
        for (const Sample& s : samples) {
            const float a = -static_cast<float>(side) * s.motion.betaDegrees;
            if (a >= lo && a <= hi) {
                if (start < 0.0f) start = s.seconds;
                best = std::max(best, s.seconds - start);
            } else {
                start = -1.0f;
            }
        }
        return best;
    }
    float MaxAbsBeta() const {
        float m = 0.0f;
        for (const Sample& s : samples) m = std::max(m, std::fabs(s.motion.betaDegrees));
        return m;
    }
    float MaxAbsYawRate() const {
        float m = 0.0f;
        for (const Sample& s : samples) m = std::max(m, std::fabs(s.motion.yawRateDegrees));
        return m;
    }
};

// The drift angle: β measured against the side of the drift, + while the rear is out to the
// proper side (a drift to the right, side +1, has the velocity left of the nose).
inline float DriftAngle(const CarMotion& m, int side) { return -static_cast<float>(side) * m.betaDegrees; }

// A player on a keyboard: steer -1, 0 or +1, throttle 0 or 1, a handbrake tap of 0.24 s to kick
// the rear out, and keys looked at again every 0.1 s (5 physics steps) as a quick thumb would.
// Too little angle: steer in and power; too much: steer out and lift; in between: hands off
// the wheel (the counter-steer aid lines the front up) with the power on.
class ButtonDriver final : public carkit::VehicleInputProvider {
public:
    static constexpr int kTapSteps = 12;      // 0.24 s
    static constexpr int kLookEverySteps = 5; // 0.1 s
    int side = 1;
    float lowDegrees = 24.0f;
    float highDegrees = 36.0f;
    bool drifting = false; // false: hands and feet off

    explicit ButtonDriver(const carkit::CarController& car) : _car(car) {}

    void Drift(int toSide) {
        side = toSide;
        drifting = true;
        _steps = 0;
    }
    void Release() { drifting = false; }

    carkit::VehicleInputs ReadInputs() override {
        carkit::VehicleInputs in;
        if (!drifting) return in;
        const int step = _steps++;
        if (step < kTapSteps) {
            in.steerInput = static_cast<float>(side);
            in.handbrakeInput = 1.0f;
            in.throttleInput = 1.0f;
            _held = in;
            return in;
        }
        if (step % kLookEverySteps != 0) return _held;
        const float a = DriftAngle(CarMotion::Of(_car), side);
        in.throttleInput = 1.0f;
        if (a < lowDegrees) {
            in.steerInput = static_cast<float>(side);
        } else if (a > highDegrees) {
            in.steerInput = -static_cast<float>(side);
            in.throttleInput = 0.0f;
        }
        _held = in;
        return in;
    }

private:
    const carkit::CarController& _car;
    carkit::VehicleInputs _held;
    int _steps = 0;
};

// A steady hand that holds a given drift angle: after the same handbrake kick, throttle and
// steering are worked continuously on the angle error, its rate and what of it lasts.
class AngleHolder final : public carkit::VehicleInputProvider {
public:
    int side = 1;
    float targetDegrees = 30.0f;
    bool drifting = false;

    explicit AngleHolder(const carkit::CarController& car) : _car(car) {}

    void Drift(int toSide, float degrees) {
        side = toSide;
        targetDegrees = degrees;
        if (!drifting) _steps = 0;
        drifting = true;
        _settled = 0.0f;
    }

    carkit::VehicleInputs ReadInputs() override {
        carkit::VehicleInputs in;
        if (!drifting) return in;
        const CarMotion m = CarMotion::Of(_car);
        const float s = static_cast<float>(side);
        if (_steps++ < ButtonDriver::kTapSteps) {
            in.steerInput = s;
            in.handbrakeInput = 1.0f;
            in.throttleInput = 1.0f;
            _lastAngle = DriftAngle(m, side);
            return in;
        }
        const float a = DriftAngle(m, side);
        const float rate = (a - _lastAngle) / 0.02f; // degrees per second
        _lastAngle = a;
        const float error = targetDegrees - a;       // + wants more angle
        // What stays of the error is worked away slowly, as a hand settles into a drift.
        _settled = std::clamp(_settled + error * 0.02f, -40.0f, 40.0f);
        in.steerInput = std::clamp(s * (0.04f * error - 0.01f * rate + 0.01f * _settled), -1.0f, 1.0f);
        in.throttleInput = std::clamp(0.6f + 0.05f * error - 0.012f * rate + 0.01f * _settled, 0.0f, 1.0f);
        return in;
    }

private:
    const carkit::CarController& _car;
    float _lastAngle = 0.0f;
    float _settled = 0.0f; // degree-seconds of error
    int _steps = 0;
};

} // namespace carkit_test
