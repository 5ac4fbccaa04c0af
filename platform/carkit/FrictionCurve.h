#pragma once

namespace carkit {

// Grip coefficient over slip for one direction of a tyre: rises from 0 to the extremum, falls to
// the asymptote and stays there. Values are fractions of the tyre's load; stiffness scales them
// all (the ground table scales stiffness by surface).
struct FrictionCurve {
    float extremumSlip = 0.2f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.75f;
    float stiffness = 1.0f;

    // The curve with its fields made safe once, for a tyre step that reads it several times.
    struct Sanitized {
        float stiffness, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue;
        explicit Sanitized(const FrictionCurve& curve);
        float Evaluate(float slip) const;
        float InitialSlope() const { return 2.0f * extremumValue / extremumSlip * stiffness; }
        // Coefficient at `ratio` times the extremum slip (finite, not negative): the tyre takes its
        // combined slip in these units, so the divisions by the slips are made here once.
        float AtRatio(float ratio) const {
            if (ratio <= 1.0f) return _peak * ratio * (2.0f - ratio);
            if (ratio < _asymptoteRatio) {
                const float t = (ratio - 1.0f) * _fallScale;
                return _peak + _fall * t * t * (3.0f - 2.0f * t);
            }
            return _asymptote;
        }

    private:
        float _peak, _fall, _asymptote;     // coefficients, stiffness included
        float _asymptoteRatio, _fallScale;  // asymptote slip / extremum slip; 1 / (that - 1)
    };

    // Coefficient at |slip|; never negative, never NaN (a degenerate curve yields 0 or its values).
    float Evaluate(float slip) const { return Sanitized(*this).Evaluate(slip); }
    // Slope at zero slip, coefficient per unit slip (stiffness included).
    float InitialSlope() const { return Sanitized(*this).InitialSlope(); }
    // Highest coefficient the curve reaches (stiffness included).
    float Peak() const;
    bool operator==(const FrictionCurve&) const = default;
};

} // namespace carkit
