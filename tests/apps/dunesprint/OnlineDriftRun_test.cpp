// Game processes drifting in one room on a started room service: each sees the others' cars where they
// stopped, with the points they banked and in their paint and parts; a player who joins 20 s later sees
// every car, and the first player's walk beside its car (with its character) is seen by the others; a
// player killed mid-room loses its car and its score line on the others' screens.
#include "platform/json/Value.h"
#include "tests/apps/dunesprint-server/ServerProcess.h"
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class OnlineDriftRunTest : public dunesprint_testing::ServiceFolderTest {
protected:
    // Each player dresses its car and picks its character apart from the others (`look`), so that
    // seeing the owner's choices proves they came over the wire.
    std::vector<std::string> Args(const std::string& name, int look) {
        return {"--headless", "--autoplay", "online-drift", "--summary", "--look", std::to_string(look),
                "--prefs", (dir / (name + ".sqlite")).string(),
                "--web-service", ServiceUrl(), "--multiplayer", "127.0.0.1:" + std::to_string(server.port())};
    }
    static json::Value Summary(const apptest::GameProcessResult& run) {
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{", 0) == 0)
                if (auto parsed = json::Parse(line)) return *parsed;
        return {};
    }
    // The rest of the first line of the game's output that starts with `prefix`; empty when none does yet.
    static std::string After(const apptest::RunningGame& game, const std::string& prefix) {
        std::istringstream in(game.OutSoFar());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        return {};
    }
    static bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto giveUp = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    static double WallClockMs() {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    }
    static double HeadingGap(double a, double b) {
        double d = std::fmod(std::abs(a - b), 360.0);
        return d > 180.0 ? 360.0 - d : d;
    }

    apptest::ServerProcess server{DUNESPRINT_SERVER_EXE};
};

TEST_F(OnlineDriftRunTest, EveryPlayerSeesTheOthersWhereTheyStoppedAndTheKilledOneGoes) {
    ASSERT_NE(server.port(), 0);
    apptest::RunningGame first(dir, "first", Args("first", 0));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    apptest::RunningGame second(dir, "second", Args("second", 1));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    apptest::RunningGame doomed(dir, "doomed", Args("doomed", 3));
    std::this_thread::sleep_for(std::chrono::seconds(19));
    apptest::RunningGame third(dir, "third", Args("third", 2));

    // Once the late joiner drives too, the doomed player dies mid-room, as a crash would end it.
    const bool allDriving = WaitFor([&] { return doomed.OutSoFar().find("\ndrifting\n") != std::string::npos &&
                                                 third.OutSoFar().find("\ndrifting\n") != std::string::npos; },
                                    std::chrono::seconds(90));
    const std::string doomedName = After(doomed, "playing as ");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double killedAtMs = WallClockMs();
    doomed.Kill();
    ASSERT_TRUE(allDriving) << doomed.OutSoFar() << third.OutSoFar();
    ASSERT_FALSE(doomedName.empty());
    const apptest::GameProcessResult runs[] = {first.Wait(240), second.Wait(240), third.Wait(240)};

    std::vector<json::Value> summaries;
    for (const auto& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
        summaries.push_back(Summary(run));
        ASSERT_TRUE(summaries.back().is_object()) << run.out;
    }
    for (std::size_t a = 0; a < summaries.size(); ++a)
        for (std::size_t b = a + 1; b < summaries.size(); ++b) {
            EXPECT_NE(summaries[a]["paint"], summaries[b]["paint"]);
            EXPECT_NE(summaries[a]["loadout"], summaries[b]["loadout"]);
            EXPECT_NE(summaries[a]["character"], summaries[b]["character"]);
        }
    for (const json::Value& viewer : summaries) {
        SCOPED_TRACE(viewer["name"].get<std::string>());
        ASSERT_EQ(viewer["peers"].size(), 2u) << "every other car is seen, the killed one's no longer";
        for (const json::Value& seen : viewer["peers"]) {
            const json::Value* own = nullptr;
            for (const json::Value& s : summaries)
                if (s["name"] == seen["name"]) own = &s;
            ASSERT_NE(own, nullptr) << seen["name"].get<std::string>();
            SCOPED_TRACE("seeing " + seen["name"].get<std::string>());
            const json::Value& a = seen["pose"];
            const json::Value& b = (*own)["pose"];
            const double dx = a["x"].get<double>() - b["x"].get<double>();
            const double dy = a["y"].get<double>() - b["y"].get<double>();
            const double dz = a["z"].get<double>() - b["z"].get<double>();
            EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0);
            EXPECT_LT(HeadingGap(a["headingDeg"].get<double>(), b["headingDeg"].get<double>()), 5.0);
            EXPECT_EQ(seen["points"].get<double>(), (*own)["driftPoints"].get<double>());
            // The car looks as its owner dressed it, and its character is the owner's.
            ASSERT_TRUE((*own)["paint"].contains("r"));
            for (const char* channel : {"r", "g", "b", "a"})
                EXPECT_NEAR(seen["paint"][channel].get<double>(), (*own)["paint"][channel].get<double>(), 1.0 / 255) << channel;
            EXPECT_EQ(seen["loadout"], (*own)["loadout"]);
            EXPECT_FALSE((*own)["character"].get<std::string>().empty());
            EXPECT_EQ(seen["character"], (*own)["character"]);
            // The first player got out, walked and got back in; everyone saw it, and sees it seated now.
            EXPECT_TRUE(seen["seated"].get<bool>());
            if ((*own)["master"].get<bool>()) {
                EXPECT_GE((*own)["walkedMetres"].get<double>(), 10.0);
                ASSERT_TRUE(seen.contains("onFootMetres")) << "the walk was seen";
                EXPECT_GE(seen["onFootMetres"].get<double>(), 9.0);
                EXPECT_EQ(seen["onFootCharacter"], (*own)["character"]);
            }
        }
        // The killed player's car went within 5 s; its score line turned red with it and hid 5 s later.
        ASSERT_EQ(viewer["peersGone"].size(), 1u);
        const json::Value& gone = viewer["peersGone"][0];
        EXPECT_EQ(gone["name"].get<std::string>(), doomedName);
        const double carGone = gone["carGoneAtMs"].get<double>() - killedAtMs;
        const double lineRed = gone["lineRedAtMs"].get<double>() - killedAtMs;
        const double lineHidden = gone["lineHiddenAtMs"].get<double>() - gone["lineRedAtMs"].get<double>();
        EXPECT_GE(carGone, 0.0);
        EXPECT_LT(carGone, 5000.0);
        EXPECT_GE(lineRed, 0.0);
        EXPECT_LT(lineRed, 5000.0);
        // 5 s of game time, which keeps to the wall clock online (a stalled frame counts for less).
        EXPECT_GT(lineHidden, 4900.0);
        EXPECT_LT(lineHidden, 7000.0);
        std::printf("%s saw the killed car go after %.0f ms, its line red after %.0f ms and hidden %.0f ms later\n",
                    viewer["name"].get<std::string>().c_str(), carGone, lineRed, lineHidden);
    }
}

} // namespace
