#include "platform/carkit/FrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace carkit {

namespace {
constexpr float kMinSlip = 1e-4f;

float Sanitize(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
} // namespace

float FrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    if (!std::isfinite(s)) s = 0.0f;
    const float k = Sanitize(stiffness);
    const float ext = std::max(Sanitize(extremumSlip), kMinSlip);
    const float extV = Sanitize(extremumValue);
    const float asym = std::max(Sanitize(asymptoteSlip), ext + kMinSlip);
    const float asymV = Sanitize(asymptoteValue);
    float mu;
    if (s <= ext) {
        // Quadratic rise: steepest at zero slip, flat at the extremum.
        const float t = s / ext;
        mu = extV * t * (2.0f - t);
    } else if (s < asym) {
        const float t = (s - ext) / (asym - ext);
        mu = extV + (asymV - extV) * t * t * (3.0f - 2.0f * t);
    } else {
        mu = asymV;
    }
    return mu * k;
}

float FrictionCurve::InitialSlope() const {
    const float ext = std::max(Sanitize(extremumSlip), kMinSlip);
    return 2.0f * Sanitize(extremumValue) / ext * Sanitize(stiffness);
}

float FrictionCurve::Peak() const {
    return std::max(Sanitize(extremumValue), Sanitize(asymptoteValue)) * Sanitize(stiffness);
}

} // namespace carkit
