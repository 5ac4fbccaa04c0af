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
    };

    // Coefficient at |slip|; never negative, never NaN (a degenerate curve yields 0 or its values).
    float Evaluate(float slip) const { return Sanitized(*this).Evaluate(slip); }
    // Slope at zero slip, coefficient per unit slip (stiffness included).
    float InitialSlope() const { return Sanitized(*this).InitialSlope(); }
    // Highest coefficient the curve reaches (stiffness included).
    float Peak() const;
};

} // namespace carkit
