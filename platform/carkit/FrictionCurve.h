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

    // Coefficient at |slip|; never negative, never NaN (a degenerate curve yields 0 or its values).
    float Evaluate(float slip) const;
    // Slope at zero slip, coefficient per unit slip (stiffness included).
    float InitialSlope() const;
    // Highest coefficient the curve reaches (stiffness included).
    float Peak() const;
};

} // namespace carkit
