#pragma once
#include <algorithm>
#include <cmath>

namespace carkit {

// Turns the driver's steering input (-1..1) into the steering the wheels get: smoothed, limited
// with speed, optionally with counter-steer help. Inline: the car runs it every physics step.
class SteeringProcessor {
public:
    float steerSpeed = 5.0f;          // 1/s toward the input
    float returnSpeed = 7.0f;         // 1/s back toward the centre
    bool steeringLimiter = true;      // less lock at speed
    float highSpeedLimit = 0.4f;      // share of full lock left at limitSpeedKmh and above
    float limitSpeedKmh = 180.0f;
    // Steer into a slide on its own: once the car slides, the front wheels are turned towards
    // where the front axle travels, by this share of the way, and the driver's steering acts on
    // top of that (so hands off the wheel keep the front tracking through a drift).
    bool counterSteering = false;
    float counterSteerFactor = 0.5f;
    float counterSteerOnsetDegrees = 3.0f;  // slip angle where the help starts
    float counterSteerFullDegrees = 10.0f;  // and where it is all there

    float processedSteerInput = 0.0f; // -1..1, positive to the right

    // `travelSteer`: the steering (share of full lock) that would point the front wheels along
    // the front axle's travel; `slipDegrees`: the car's slip angle, magnitude.
    float Update(float dt, float input, float speedKmh, float travelSteer, float slipDegrees = 90.0f) {
        if (!std::isfinite(input)) input = 0.0f;
        if (!std::isfinite(travelSteer)) travelSteer = 0.0f;
        float target = std::clamp(input, -1.0f, 1.0f) * Limit(speedKmh);
        target += std::clamp(counterSteerFactor, 0.0f, 1.0f) * CounterSteerShare(slipDegrees) *
                  std::clamp(travelSteer, -1.0f, 1.0f);
        target = std::clamp(target, -1.0f, 1.0f);
        const bool outward = std::fabs(target) > std::fabs(processedSteerInput) && target * processedSteerInput >= 0.0f;
        const float rate = (outward ? steerSpeed : returnSpeed) * std::max(dt, 0.0f);
        const float delta = target - processedSteerInput;
        processedSteerInput = std::fabs(delta) <= rate ? target : processedSteerInput + std::copysign(rate, delta);
        if (!std::isfinite(processedSteerInput)) processedSteerInput = 0.0f;
        return processedSteerInput;
    }
    // Share of the counter-steer help at a slip angle, 0..1.
    float CounterSteerShare(float slipDegrees) const {
        if (!counterSteering || !std::isfinite(slipDegrees)) return 0.0f;
        const float span = std::max(counterSteerFullDegrees - counterSteerOnsetDegrees, 1e-3f);
        const float t = std::clamp((std::fabs(slipDegrees) - counterSteerOnsetDegrees) / span, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
    // Share of full lock allowed at this speed.
    float Limit(float speedKmh) const {
        if (!steeringLimiter || limitSpeedKmh <= 0.0f || !std::isfinite(speedKmh)) return 1.0f;
        const float t = std::clamp(std::fabs(speedKmh) / limitSpeedKmh, 0.0f, 1.0f);
        return 1.0f + (std::clamp(highSpeedLimit, 0.0f, 1.0f) - 1.0f) * t;
    }
    void Reset() { processedSteerInput = 0.0f; }
};

} // namespace carkit
