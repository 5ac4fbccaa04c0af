#include "platform/carkit/SteeringProcessor.h"

#include <algorithm>
#include <cmath>

namespace carkit {

float SteeringProcessor::Limit(float speedKmh) const {
    if (!steeringLimiter || limitSpeedKmh <= 0.0f || !std::isfinite(speedKmh)) return 1.0f;
    const float t = std::clamp(std::fabs(speedKmh) / limitSpeedKmh, 0.0f, 1.0f);
    return 1.0f + (std::clamp(highSpeedLimit, 0.0f, 1.0f) - 1.0f) * t;
}

float SteeringProcessor::Update(float dt, float input, float speedKmh, float bodySideSlip) {
    if (!std::isfinite(input)) input = 0.0f;
    if (!std::isfinite(bodySideSlip)) bodySideSlip = 0.0f;
    float target = std::clamp(input, -1.0f, 1.0f) * Limit(speedKmh);
    if (counterSteering) target += counterSteerFactor * std::clamp(bodySideSlip, -1.0f, 1.0f);
    target = std::clamp(target, -1.0f, 1.0f);
    const bool outward = std::fabs(target) > std::fabs(processedSteerInput) && target * processedSteerInput >= 0.0f;
    const float rate = (outward ? steerSpeed : returnSpeed) * std::max(dt, 0.0f);
    const float delta = target - processedSteerInput;
    processedSteerInput = std::fabs(delta) <= rate ? target : processedSteerInput + std::copysign(rate, delta);
    if (!std::isfinite(processedSteerInput)) processedSteerInput = 0.0f;
    return processedSteerInput;
}

} // namespace carkit
