// Three game processes on a started room service: the host's invite link opens the joiner's game, the
// two hear each other at the level sent, the joiner's voice stops when it leaves, and a third player
// told the room's name but not in the room hears nothing.
#include "platform/json/Value.h"
#include "tests/apps/dunesprint-server/ServerProcess.h"
#include "tests/apps/dunesprint/GameProcess.h"
#include "tests/apps/dunesprint/ServiceFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class InviteRunTest : public dunesprint_testing::ServiceFolderTest {
protected:
    std::vector<std::string> Args(const std::string& scenario, const std::string& name) {
        return {"--headless", "--autoplay", scenario, "--summary", "--prefs", (dir / (name + ".sqlite")).string(),
                "--web-service", ServiceUrl(), "--multiplayer", "127.0.0.1:" + std::to_string(server.port())};
    }
    // The line starting with `prefix` in `text`, or "".
    static std::string LineStarting(const std::string& text, const std::string& prefix) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }
    static json::Value Summary(const apptest::GameProcessResult& run) {
        auto parsed = json::Parse(LineStarting(run.out, "{"));
        return parsed ? *parsed : json::Value();
    }

    apptest::ServerProcess server{DUNESPRINT_SERVER_EXE};
};

TEST_F(InviteRunTest, TheInvitedPlayerJoinsAndTheRoomHearsOnlyItsMembers) {
    ASSERT_NE(server.port(), 0);
    apptest::RunningGame host(dir, "host", Args("invite-host", "host"));
    std::string link;
    for (int i = 0; i < 600 && link.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link = LineStarting(host.OutSoFar(), "dunesprintorvan://");
    }
    ASSERT_FALSE(link.empty()) << host.Wait(1).err;
    EXPECT_EQ(link, "dunesprintorvan://join?room=Invite+Room&pass=abc123&player=Host+Driver");

    auto joinArgs = Args("invite-join", "guest");
    joinArgs.insert(joinArgs.end(), {"--deeplink", link});
    auto listenArgs = Args("invite-listen", "outsider");
    listenArgs.insert(listenArgs.end(), {"--deeplink", link});
    apptest::RunningGame guest(dir, "guest", joinArgs);
    apptest::RunningGame outsider(dir, "outsider", listenArgs);
    const auto g = guest.Wait(150);
    const auto o = outsider.Wait(150);
    const auto h = host.Wait(150);

    for (const auto* run : {&h, &g, &o}) {
        EXPECT_EQ(run->exitCode, 0) << run->out << run->err;
        EXPECT_EQ(run->err.find("abc123"), std::string::npos) << "the password stays out of the log";
    }
    const json::Value hs = Summary(h), gs = Summary(g), os = Summary(o);
    ASSERT_TRUE(hs.is_object()) << h.out;
    ASSERT_TRUE(gs.is_object()) << g.out;
    ASSERT_TRUE(os.is_object()) << o.out;
    EXPECT_EQ(gs["room"]["name"], "Invite Room");
    EXPECT_EQ(gs["room"]["joined"], true);
    EXPECT_NE(g.out.find("invite from Host Driver to room \"Invite Room\""), std::string::npos) << g.out;

    // Each member hears the other, at the level the other sent.
    const json::Value& guestHeard = gs["voice"]["peers"]["Host Driver"];
    const json::Value& hostHeard = hs["voice"]["peers"]["Guest Driver"];
    ASSERT_TRUE(guestHeard.is_object()) << g.out;
    ASSERT_TRUE(hostHeard.is_object()) << h.out;
    EXPECT_GE(guestHeard["frames"].get<double>(), 100.0);
    EXPECT_GE(hostHeard["frames"].get<double>(), 100.0);
    EXPECT_NEAR(guestHeard["levelDb"].get<double>(), hs["voice"]["sentLevelDb"].get<double>(), 3.0);
    EXPECT_NEAR(hostHeard["levelDb"].get<double>(), gs["voice"]["sentLevelDb"].get<double>(), 3.0);
    // The guest left: the host heard nothing of it a second later.
    ASSERT_TRUE(hostHeard.contains("heardAfterLeaveSeconds")) << h.out;
    EXPECT_LE(hostHeard["heardAfterLeaveSeconds"].get<double>(), 1.0);

    // Told the room's name, outside the room: refused, and no frame reached it.
    EXPECT_EQ(os["room"]["joined"], false);
    EXPECT_EQ(os["voice"]["refused"], true);
    EXPECT_TRUE(os["voice"]["peers"].empty()) << o.out;
}

} // namespace
