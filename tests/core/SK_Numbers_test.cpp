/*
 * Runs tables of doubles through two conversions: one cuts to an int and clamps at the int limits,
 * the other formats without decimals. Both tables include NaN and the infinities.
 */
#include "core/SK_Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SK_NumbersTest, CutDropsTheFractionAndSaturates) {
    struct Case {
        double value;
        int expected;
    };
    // The rows sit on both sides of each limit: 2147483647.9 still cuts to INT_MAX, while
    // 2147483648.0 is one too many and is clamped to it. A plain cast of that value would be
    // undefined behaviour.
    const Case cases[] = {
        {150.7f, 150},
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {kNaN, 0},
        {1e10, INT_MAX},
        {-1e10, INT_MIN},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {std::numeric_limits<float>::max(), INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(SK_Numbers::Cut(c.value), c.expected);
    }
}

TEST(SK_NumbersTest, F0RoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* expected;
    };
    // Ties go outward on both sides, 2.5 to 3 and -1.5 to -2. The 1e20 row is too large for a
    // 64-bit integer, so formatting by way of one would fail here.
    const Case cases[] = {
        {0.5, "1"},
        {1.5, "2"},
        {2.5, "3"}, // printf's "%.0f" says 2
        {-0.5, "-1"},
        {-1.5, "-2"},
        {2.4999, "2"},
        {0.49999997f, "0"}, // adding 0.5 and flooring would say 1
        {-0.4, "0"}, // no "-0"
        {0, "0"},
        {1234567.5, "1234568"},
        {-98765.49, "-98765"},
        {1e20, "100000000000000000000"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(SK_Numbers::F0(c.value), c.expected);
    }
}

} // namespace
