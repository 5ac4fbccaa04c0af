// Game processes drifting in one room on a started room service: each sees the others' cars where they
// stopped and with the points they banked, a player who joins 20 s later sees every car, and the first
// player's walk beside its car is seen by the others.
#include "platform/json/Value.h"
#include "tests/apps/dunesprint-server/ServerProcess.h"
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace {

class OnlineDriftRunTest : public dunesprint_testing::ServiceFolderTest {
protected:
    std::vector<std::string> Args(const std::string& name) {
        return {"--headless", "--autoplay", "online-drift", "--summary", "--prefs", (dir / (name + ".sqlite")).string(),
                "--web-service", ServiceUrl(), "--multiplayer", "127.0.0.1:" + std::to_string(server.port())};
    }
    static json::Value Summary(const apptest::GameProcessResult& run) {
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{", 0) == 0)
                if (auto parsed = json::Parse(line)) return *parsed;
        return {};
    }
    static double HeadingGap(double a, double b) {
        double d = std::fmod(std::abs(a - b), 360.0);
        return d > 180.0 ? 360.0 - d : d;
    }

    apptest::ServerProcess server{DUNESPRINT_SERVER_EXE};
};

TEST_F(OnlineDriftRunTest, EveryPlayerSeesTheOthersWhereTheyStoppedWithTheirPoints) {
    ASSERT_NE(server.port(), 0);
    apptest::RunningGame first(dir, "first", Args("first"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    apptest::RunningGame second(dir, "second", Args("second"));
    std::this_thread::sleep_for(std::chrono::seconds(20));
    apptest::RunningGame third(dir, "third", Args("third"));
    const apptest::GameProcessResult runs[] = {first.Wait(240), second.Wait(240), third.Wait(240)};

    std::vector<json::Value> summaries;
    for (const auto& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
        summaries.push_back(Summary(run));
        ASSERT_TRUE(summaries.back().is_object()) << run.out;
    }
    for (const json::Value& viewer : summaries) {
        SCOPED_TRACE(viewer["name"].get<std::string>());
        ASSERT_EQ(viewer["peers"].size(), 2u) << "every other car is seen";
        for (const json::Value& seen : viewer["peers"]) {
            const json::Value* own = nullptr;
            for (const json::Value& s : summaries)
                if (s["name"] == seen["name"]) own = &s;
            ASSERT_NE(own, nullptr) << seen["name"].get<std::string>();
            const json::Value& a = seen["pose"];
            const json::Value& b = (*own)["pose"];
            const double dx = a["x"].get<double>() - b["x"].get<double>();
            const double dy = a["y"].get<double>() - b["y"].get<double>();
            const double dz = a["z"].get<double>() - b["z"].get<double>();
            EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0);
            EXPECT_LT(HeadingGap(a["headingDeg"].get<double>(), b["headingDeg"].get<double>()), 5.0);
            EXPECT_EQ(seen["points"].get<double>(), (*own)["driftPoints"].get<double>());
            // The first player got out, walked and got back in; everyone saw it, and sees it seated now.
            EXPECT_TRUE(seen["seated"].get<bool>());
            if ((*own)["master"].get<bool>()) {
                EXPECT_GE((*own)["walkedMetres"].get<double>(), 10.0);
                ASSERT_TRUE(seen.contains("onFootMetres")) << "the walk was seen";
                EXPECT_GE(seen["onFootMetres"].get<double>(), 9.0);
            }
        }
    }
}

} // namespace
