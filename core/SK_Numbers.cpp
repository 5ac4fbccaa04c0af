/*
 * Turns doubles into whole numbers by plain cutting, by tolerant rounding for credited sums, or as
 * text.
 */
#include "core/SK_Numbers.h"

#include "platform/text/NumberFormat.h"

#include <algorithm>
#include <cmath>

int SK_Numbers::Cut(double value) { return text::CutToInt(value); }

int SK_Numbers::Credit(double value) {
    if (!std::isfinite(value)) return Cut(value);
    const double nearest = std::round(value);
    // The relative part takes over above 100: at 2000 the margin is 0.02, so 1999.985 gives 2000
    // and 1999.9 gives 1999.
    const double margin = std::max(1e-3, std::abs(value) * 1e-5);
    return Cut(std::abs(value - nearest) <= margin ? nearest : value);
}

std::string SK_Numbers::F0(double value) { return text::WholeNumber(value); }
