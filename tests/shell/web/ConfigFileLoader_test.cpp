// The configuration check end to end against a loopback server, with the overlay canvas.
#include "shell/ConfigFileLoader.h"

#include "shell/MakerHosts.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/web/WebTestFixture.h"

#include <string>

namespace {

using Orvanta::ConfigFileLoader;
using Orvanta::MakerHosts;

// Points the static config host at the fixture's loopback server and fixes the running version, so
// a test only has to choose what is served.
class ConfigCheckTest : public shelltest::WebTest {
protected:
    ConfigCheckTest() {
        overlay = shell_tests::OverlayCanvas::Build();
        MakerHosts::SetConfigHost(server.BaseUrl());
        // The cases compare with this value: 1.5 is newer because 5 beats 4 in the second part,
        // while 1.4.2 is equal and asks for nothing.
        device::Application::SetVersion("1.4.2");
    }
    // The host is static and outlives the fixture; without the reset a later test could call a
    // server that is gone.
    ~ConfigCheckTest() override { MakerHosts::Reset(); }

    // Serves `reply` as the file, runs a loader to its end; whether the pop-up is up.
    bool Check(shelltest::Reply reply) {
        server.SetReply(std::string(ConfigFileLoader::kConfigPath), std::move(reply));
        engine::GameObject::Create("ConfigFileLoader").AddComponent<ConfigFileLoader>();
        // The frame gives the new component its start before PumpIdle waits, so the pop-up is read
        // after the answer was handled.
        Frames(1);
        PumpIdle();
        return overlay.updatePopUp->activeSelf();
    }

    shell_tests::OverlayCanvas overlay;
};

// `enabled` and `cancellable` are pasted in as bare JSON literals and must read true or false,
// while `version` goes between quotes. The ios block is disabled, so a pop-up can only come from
// the android block.
std::string File(const char* enabled, const char* version, const char* cancellable) {
    return std::string(R"({"forceUpdate":{"ios":{"enabled":false},"android":{"enabled":)") + enabled +
           R"(,"appVersion":")" + version + R"(","osVersion":"10","isCancellable":)" + cancellable +
           R"(,"previewURL":"https://x.example/"}}})";
}

TEST_F(ConfigCheckTest, AFileAskingForANewerVersionShowsThePopUpCancellableAsItSays) {
    struct Case {
        const char* name;
        shelltest::Reply reply;
        bool shown;
        bool cancelVisible;
        const char* logLine;
    };
    // "switched off" offers 9.0 to show that the switch outranks the version, and "too large"
    // exceeds the body limit by ten bytes.
    const std::vector<Case> cases{
        {"newer, cancellable", {200, File("true", "1.5", "true")}, true, true, "Downloaded JSON: "},
        {"newer, forced", {200, File("true", "1.5", "false")}, true, false, "Downloaded JSON: "},
        {"switched off", {200, File("false", "9.0", "true")}, false, false, "Downloaded JSON: "},
        {"same version", {200, File("true", "1.4.2", "true")}, false, false, "Downloaded JSON: "},
        {"version unreadable", {200, File("true", "1.5-beta", "true")}, false, false,
         "Version comparison failed. Defaulting to no update required."},
        {"only ios asks", {200, R"({"forceUpdate":{"ios":{"enabled":true,"appVersion":"9.0"}}})"}, false, false, "Downloaded JSON: "},
        {"not found", {404, "{}"}, false, false, "Error downloading config: "},
        {"server error", {500, "oops"}, false, false, "Error downloading config: "},
        {"wrong types", {200, R"({"forceUpdate":{"android":{"enabled":"yes","appVersion":"9.0"}}})"}, false, false,
         "Config file not read: "},
        {"null object", {200, R"({"forceUpdate":{"android":null}})"}, false, false, "Config file not read: null at forceUpdate.android"},
        {"too large", {200, std::string(ConfigFileLoader::kMaxBodyBytes + 10, ' ')}, false, false, "Config file not read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects keep their state between cases. A pop-up left open would count as shown,
        // and with the cancel button on beforehand the forced case has to hide it.
        overlay.updatePopUp->SetActive(false);
        overlay.cancelUpdate->SetActive(true);
        log.Clear();
        EXPECT_EQ(Check(c.reply), c.shown);
        if (c.shown) {
            EXPECT_EQ(overlay.cancelUpdate->activeSelf(), c.cancelVisible);
        }
        EXPECT_TRUE(log.Contains(c.logLine)) << log.Dump();
        // Each comparison adds 0 or 1, so a failing case may log one error line but not a second.
        int errors = 0;
        for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
        EXPECT_LE(errors, 1) << log.Dump();
    }
}

TEST_F(ConfigCheckTest, NoServerMeansOneErrorLineAndNoPopUp) {
    // Replaces the host set in the constructor, so the connection itself fails and no status ever
    // arrives.
    MakerHosts::SetConfigHost("http://127.0.0.1:" + std::to_string(shelltest::UnusedPort()));
    engine::GameObject::Create("ConfigFileLoader").AddComponent<ConfigFileLoader>();
    Frames(1);
    PumpIdle();
    EXPECT_EQ(log.Count("Error downloading config: "), 1);
    EXPECT_FALSE(overlay.updatePopUp->activeSelf());
}

} // namespace
