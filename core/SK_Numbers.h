#pragma once
#include <string>

// The two number conversions the drift game uses everywhere.
class SK_Numbers {
public:
    SK_Numbers() = delete;

    // "Cut toward zero" to an int: the fraction is dropped (2.9 → 2, -2.9 → -2); NaN gives 0 and values
    // beyond the int range give the nearest end of it, where a plain cast would be undefined.
    static int Cut(double value);

    // "F0": the whole number nearest the value, halves away from zero (0.5 → "1", 1.5 → "2", -0.5 → "-1",
    // 2.4999 → "2"), never "-0". NaN and the infinities read "NaN", "Infinity" and "-Infinity".
    static std::string F0(double value);
};
