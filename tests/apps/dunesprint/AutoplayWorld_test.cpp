// The scripted runs through what the street and the car's recorder do.
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include "platform/json/Value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AutoplayWorldTest : public dunesprint_testing::ServiceFolderTest {
protected:
    // The summary line of one run of `scenario` that ended well (an empty object otherwise).
    json::Value Summary(const std::string& scenario) {
        const auto run = apptest::RunGameProcess(dir, {"--headless", "--autoplay", scenario, "--summary", "--seed", "7",
                                                       "--prefs", (dir / "prefs.sqlite").string(), "--web-service",
                                                       ServiceUrl()},
                                                 120);
        output = run.out;
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const std::size_t last = run.out.find_last_of('\n', run.out.size() > 1 ? run.out.size() - 2 : 0);
        auto parsed = json::Parse(run.out.substr(last == std::string::npos ? 0 : last + 1));
        EXPECT_TRUE(parsed.ok()) << run.out;
        return parsed.ok() ? parsed.value() : json::Value::object();
    }
    std::string output;
};

TEST_F(AutoplayWorldTest, TheRecordedOpeningOfTheRaceReplaysOnAFreshCarToWithinTenCentimetres) {
    const json::Value s = Summary("replay");
    ASSERT_TRUE(s.contains("replayError")) << output;
    EXPECT_TRUE(s["problems"].empty()) << output;
    EXPECT_TRUE(s["replayed"].get<bool>());
    // 20 s of physics steps (a frame may end with one more), of a car that went somewhere.
    EXPECT_GE(s["recordedSteps"].get<int>(), 1000);
    EXPECT_LE(s["recordedSteps"].get<int>(), 1002);
    EXPECT_GT(s["recordedMetres"].get<float>(), 30.0f);
    EXPECT_EQ(s["clip"].get<std::string>(), "0_" + s["car"].get<std::string>());
    EXPECT_GE(s["replayError"].get<float>(), 0.0f);
    EXPECT_LT(s["replayError"].get<float>(), 0.1f);
    EXPECT_NE(output.find("replaying 0_"), std::string::npos);
}

TEST_F(AutoplayWorldTest, TheDriftRunTellsWhatTheStreetsPedestriansDid) {
    const json::Value s = Summary("drift");
    ASSERT_TRUE(s.contains("pedestrians")) << output;
    const json::Value& people = s["pedestrians"];
    // Ten out around the car the whole race, reused as it drives off: all of them walk some way.
    EXPECT_EQ(people["walked"].get<int>(), 10);
    EXPECT_GT(people["metres"].get<float>(), 100.0f);
    // Every drift that begins near them is cheered; a car coming through makes them jump aside.
    EXPECT_GT(people["cheered"].get<int>(), 0);
    EXPECT_GT(people["avoided"].get<int>(), 0);
}

} // namespace
