/*
 * Checks that the quality level, shared by static calls, moves to a level that has a name, while
 * any other number leaves it where it was and logs a warning with that number.
 */
#include "platform/render/QualitySettings.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using render::QualitySettings;

TEST(QualitySettings, ALevelOutsideTheNamesKeepsTheLevelWithAWarning) {
    testing_support::LogCapture log;
    struct Case {
        int level;
        bool accepted;
        int after;
    } cases[] = {{0, true, 0}, {3, true, 3}, {4, false, 3}, {-1, false, 3}, {1, true, 1}};
    // The rows build on each other: 4 and -1 both leave the 3 that the second row set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(QualitySettings::SetQualityLevel(c.level), c.accepted);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.after);
    }
    // The accepted rows 0, 3 and 1 count; the two refused ones add nothing.
    EXPECT_EQ(QualitySettings::expensiveChanges(), 3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Quality level 4 does not exist"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Quality level -1 does not exist"));
}

TEST(QualitySettings, StartsAtHighAndNamesFourLevels) {
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
}

} // namespace
