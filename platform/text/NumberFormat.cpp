/*
 * Turns doubles into whole-number text or ints, settling NaN and the extremes before formatting or
 * casting.
 */
#include "platform/text/NumberFormat.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>

namespace text {

std::string WholeNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    double whole = std::round(value);  // halves away from zero, unlike printf's halves to even
    // -0.3 rounds to -0.0, which equals 0 but would print as "-0".
    if (whole == 0) return "0";
    return fmt::format("{:.0f}", whole);
}

int CutToInt(double value) {
    if (std::isnan(value)) return 0;
    // Casting an out-of-range double to int is undefined, so the bounds come first; -2147483648.5
    // still truncates to INT_MIN.
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace text
