/*
 * Turns tyre slip into a grip coefficient by cleaning the curve's fields once and then evaluating
 * a rise, a smooth fall and a flat tail.
 */
#include "platform/carkit/FrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace carkit {

namespace {
constexpr float kMinSlip = 1e-4f;

float Sanitize(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
} // namespace

// Members initialise in declaration order, so extremumSlip is ready when the asymptote slip and
// the ratios need it. The minimum gap keeps the divisors off zero at ordinary slips.
FrictionCurve::Sanitized::Sanitized(const FrictionCurve& curve)
    : stiffness(Sanitize(curve.stiffness)),
      extremumSlip(std::max(Sanitize(curve.extremumSlip), kMinSlip)),
      extremumValue(Sanitize(curve.extremumValue)),
      asymptoteSlip(std::max(Sanitize(curve.asymptoteSlip), extremumSlip + kMinSlip)),
      asymptoteValue(Sanitize(curve.asymptoteValue)),
      _peak(extremumValue * stiffness),
      _fall((asymptoteValue - extremumValue) * stiffness),
      _asymptote(asymptoteValue * stiffness),
      _asymptoteRatio(asymptoteSlip / extremumSlip),
      _fallScale(extremumSlip / (asymptoteSlip - extremumSlip)) {}

float FrictionCurve::Sanitized::Evaluate(float slip) const {
    float s = std::fabs(slip);
    if (!std::isfinite(s)) s = 0.0f;
    float mu;
    if (s <= extremumSlip) {
        // Quadratic rise: steepest at zero slip, flat at the extremum.
        const float t = s / extremumSlip;
        mu = extremumValue * t * (2.0f - t);
    } else if (s < asymptoteSlip) {
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        // At the defaults slip 0.5 gives t = 0.5 and 1 - 0.25 * 0.5 = 0.875. The slope is zero at
        // both ends, so the pieces join without a kink.
        mu = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    } else {
        mu = asymptoteValue;
    }
    return mu * stiffness;
}

float FrictionCurve::Peak() const {
    return std::max(Sanitize(extremumValue), Sanitize(asymptoteValue)) * Sanitize(stiffness);
}

} // namespace carkit
