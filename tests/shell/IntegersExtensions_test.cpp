#include "shell/IntegersExtensions.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Orvanta::IntegersExtensions;

TEST(IntegersExtensions, NextIndexWrapsIntoTheList) {
    struct Case {
        int index, max, expected;
    } cases[] = {
        {0, 3, 1}, {2, 3, 0}, {1, 1, 0},
        {5, 0, 5},          // no entries: unchanged
        {-3, 3, -2},        // the remainder takes the sign of index + 1
        {-1, 3, 0},
        {7, 3, 2},
        {2, -3, 0},         // a negative count divides as any other
        {4, -3, 2},
        {INT_MAX, 5, static_cast<int>((static_cast<long long>(INT_MAX) + 1) % 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.max);
        int index = c.index;
        IntegersExtensions::NextIndex(index, c.max);
        EXPECT_EQ(index, c.expected);
    }
}

TEST(IntegersExtensions, PreviousIndexWrapsIntoTheList) {
    struct Case {
        int index, max, expected;
    } cases[] = {
        {0, 3, 2}, {2, 3, 1}, {0, 1, 0},
        {0, 0, 0},   // no entries: unchanged, never -1
        {5, 3, 4},   // no test of max above the list
        {7, 3, 6},
        {4, -2, 3},
        {0, -2, -3},
        {INT_MIN, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.max);
        int index = c.index;
        IntegersExtensions::PreviousIndex(index, c.max);
        EXPECT_EQ(index, c.expected);
    }
}

} // namespace
