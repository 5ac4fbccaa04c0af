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
        {2, -3, 2},         // no entries: unchanged
        {-3, 3, 1},         // an index already outside the list comes back into it
        {7, 3, 2},
        {INT_MAX, 5, (INT_MAX % 5 + 1) % 5},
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
        {4, -2, 4},
        {7, 3, 0},   // 6 wrapped into the list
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
