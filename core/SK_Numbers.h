#pragma once
#include <string>

// The two number conversions the drift game uses everywhere.
class SK_Numbers {
public:
    SK_Numbers() = delete;

    // "Cut toward zero" to an int: the fraction is dropped (2.9 → 2, -2.9 → -2); NaN gives 0 and values
    // beyond the int range give the nearest end of it, where a plain cast would be undefined.
    static int Cut(double value);

    // What a float sum of coins or points is worth in whole units: the cut, except that a value
    // within float error of a whole number is that number (2.4 s at 10 coins/s sums to 23.99998,
    // which is 24). Error grows with the sum, so the margin does too: 1e-3 or 1e-5 of the value.
    static int Credit(double value);

    // "F0": the whole number nearest the value, halves away from zero (0.5 → "1", 1.5 → "2", -0.5 → "-1",
    // 2.4999 → "2"), never "-0". NaN and the infinities read "NaN", "Infinity" and "-Infinity".
    static std::string F0(double value);
};
