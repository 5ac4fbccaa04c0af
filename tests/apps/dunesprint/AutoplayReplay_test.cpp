/*
 * Runs the game once in its headless replay scenario with a fixed seed, then judges it by the JSON
 * summary that ends its standard output. The exit code is checked first, because a run that failed
 * or was killed may have no summary to parse.
 */
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include "platform/json/Value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AutoplayReplayTest : public dunesprint_testing::ServiceFolderTest {};

TEST_F(AutoplayReplayTest, TheRecordedOpeningOfTheRaceReplaysOnAFreshCarToWithinTenCentimetres) {
    const auto run = apptest::RunGameProcess(dir, {"--headless", "--autoplay", "replay", "--summary", "--seed", "7",
                                                   "--prefs", (dir / "prefs.sqlite").string(), "--web-service",
                                                   ServiceUrl()},
                                             120);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Starting at size - 2 steps over the final newline: for "a\n{}\n" the search finds index 1,
    // and the summary starts at 2.
    const std::size_t last = run.out.find_last_of('\n', run.out.size() - 2);
    const std::string line = run.out.substr(last == std::string::npos ? 0 : last + 1);
    auto parsed = json::Parse(line);
    ASSERT_TRUE(parsed.ok()) << run.out;
    const json::Value& s = parsed.value();
    EXPECT_TRUE(s["problems"].empty()) << line;
    EXPECT_TRUE(s["replayed"].get<bool>());
    // 20 s of physics steps (a frame may end with one more), of a car that went somewhere.
    EXPECT_GE(s["recordedSteps"].get<int>(), 1000);
    EXPECT_LE(s["recordedSteps"].get<int>(), 1002);
    EXPECT_GT(s["recordedMetres"].get<float>(), 30.0f);
    EXPECT_EQ(s["clip"].get<std::string>(), "0_" + s["car"].get<std::string>());
    // The lower bound rejects a negative error, which would otherwise pass the limit below.
    EXPECT_GE(s["replayError"].get<float>(), 0.0f);
    EXPECT_LT(s["replayError"].get<float>(), 0.1f);
    EXPECT_NE(run.out.find("replaying 0_"), std::string::npos);
}

} // namespace
