#pragma once
#include <string>

namespace text {

// The whole number nearest the value, halves away from zero (0.5 -> "1", -0.5 -> "-1", never "-0");
// NaN and infinities are spelt out as "NaN", "Infinity" and "-Infinity".
std::string WholeNumber(double value);

// Drops the fraction (2.9 -> 2, -2.9 -> -2), saturating at the int range; NaN gives 0.
int CutToInt(double value);

} // namespace text
