/*
 * Moves a held steering value towards a target by at most one rate step per call. The target is
 * the input scaled by the speed limit plus the counter-steer share, clamped to full lock.
 */
#include "platform/carkit/SteeringProcessor.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float SteeringProcessor::Limit(float speedKmh) const {
    if (!steeringLimiter || limitSpeedKmh <= 0.0f || !std::isfinite(speedKmh)) return 1.0f;
    const float t = std::clamp(std::fabs(speedKmh) / limitSpeedKmh, 0.0f, 1.0f);
    // With the default settings, 90 km/h gives t = 0.5 and so 0.7 of full lock.
    return 1.0f + (std::clamp(highSpeedLimit, 0.0f, 1.0f) - 1.0f) * t;
}

float SteeringProcessor::CounterSteerShare(float slipDegrees) const {
    if (!counterSteering || !std::isfinite(slipDegrees)) return 0.0f;
    // The floor avoids a division by zero when both angles are equal.
    const float span = std::max(counterSteerFullDegrees - counterSteerOnsetDegrees, 1e-3f);
    const float t = std::clamp((std::fabs(slipDegrees) - counterSteerOnsetDegrees) / span, 0.0f, 1.0f);
    // Smoothstep, so the help fades in and out without a jerk; by default 6.5 degrees gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

float SteeringProcessor::Update(float dt, float input, float speedKmh, float travelSteer, float slipDegrees) {
    if (!std::isfinite(input)) input = 0.0f;
    if (!std::isfinite(travelSteer)) travelSteer = 0.0f;
    float target = std::clamp(input, -1.0f, 1.0f) * Limit(speedKmh);
    target += std::clamp(counterSteerFactor, 0.0f, 1.0f) * CounterSteerShare(slipDegrees) * std::clamp(travelSteer, -1.0f, 1.0f);
    target = std::clamp(target, -1.0f, 1.0f);
    // A target across the centre makes the product negative, so the wheel first comes back at
    // returnSpeed.
    const bool outward = std::fabs(target) > std::fabs(processedSteerInput) && target * processedSteerInput >= 0.0f;
    const float rate = (outward ? steerSpeed : returnSpeed) * std::max(dt, 0.0f);
    const float delta = target - processedSteerInput;
    // Taking the target once it is within one step prevents overshoot.
    processedSteerInput = std::fabs(delta) <= rate ? target : processedSteerInput + std::copysign(rate, delta);
    if (!std::isfinite(processedSteerInput)) processedSteerInput = 0.0f;
    return processedSteerInput;
}

} // namespace carkit
