// The game executable against the web service stand-in: the remote configuration and push messages
// as a run sees them, through the journal and the log.
#include "apps/dunesprint-web/WebServiceStandIn.h"
#include "platform/json/Value.h"
#include "tests/apps/dunesprint/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives each test its own folder for the store, journal, log and service database. A test calls
// StartService before Run, because Run needs the service's port; Journal then reads what the run
// recorded.
class ShellRunTest : public ::testing::Test {
protected:
    ShellRunTest() {
        char pattern[] = "/tmp/ds-shellrun-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
    }
    ~ShellRunTest() override {
        // The service keeps its database in the folder, so it goes before the folder does.
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The stand-in, serving `config` as the configuration file when there is one.
    void StartService(const std::optional<std::string>& config = std::nullopt) {
        webservice::StandInOptions options;
        options.databasePath = (dir / "web.sqlite").string();
        // Without a configuration the path keeps its default, and the service runs with no file of
        // the test's own.
        if (config) options.configPath = Write("config.json", *config).string();
        service = std::make_unique<webservice::WebServiceStandIn>(options);
        const auto started = service->Start();
        ASSERT_TRUE(started.ok) << started.error;
    }
    // Returns the full path, so a test can write a file and pass it as an argument in one
    // expression.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
    // A headless run on the stepped clock, or `paced` on the wall clock (a loopback answer then arrives
    // within a known number of frames, however busy the machine).
    apptest::GameProcessResult Run(std::vector<std::string> extra, bool paced = false) {
        // The two modes exclude each other: a paced run takes 60 frames a second of real time,
        // while a headless one does not wait for the wall clock. The store path stays the same for
        // all runs of a test.
        std::vector<std::string> args{paced ? "--frame-rate=60" : "--headless", "--prefs", (dir / "prefs.sqlite").string(), "--journal",
                                      (dir / "journal.jsonl").string(), "--web-service",
                                      "http://127.0.0.1:" + std::to_string(service->Port())};
        args.insert(args.end(), extra.begin(), extra.end());
        return apptest::RunGameProcess(dir, args);
    }
    // Journal lines of one kind.
    std::vector<json::Value> Journal(const std::string& kind) {
        std::vector<json::Value> found;
        // Reads the whole journal, so a test with several runs removes the file in between to
        // count the lines of one run. Lines that do not parse are passed over.
        for (const auto& line : apptest::ReadLines(dir / "journal.jsonl")) {
            auto parsed = json::Parse(line);
            if (parsed && (*parsed)["kind"] == kind) found.push_back(*parsed);
        }
        return found;
    }

    std::filesystem::path dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
};

// ForcedUpdate("1.1", false) gives
// {"forceUpdate":{"android":{"enabled":true,"appVersion":"1.1","isCancellable":false}}}.
std::string ForcedUpdate(const char* version, bool cancellable) {
    return std::string(R"({"forceUpdate":{"android":{"enabled":true,"appVersion":")") + version +
           R"(","isCancellable":)" + (cancellable ? "true" : "false") + "}}}";
}

TEST_F(ShellRunTest, AConfigurationAskingForANewerVersionShowsThePopUpAsCancellableAsItSays) {
    for (bool cancellable : {false, true}) {
        SCOPED_TRACE(cancellable);
        std::filesystem::remove(dir / "journal.jsonl");
        StartService(ForcedUpdate("1.1", cancellable));
        // 180 frames at 60 a second leave about three seconds of real time for the configuration
        // to arrive and the pop-up to show.
        const auto run = Run({"--frames", "180"}, /*paced=*/true);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto shown = Journal("dialog_shown");
        ASSERT_EQ(shown.size(), 1u) << run.err;
        EXPECT_EQ(shown[0]["name"], "ForceUpdatePopUp");
        EXPECT_EQ(shown[0]["cancellable"], cancellable);
        // Ends this service before the next pass constructs another one on the same database path.
        service.reset();
    }
}

TEST_F(ShellRunTest, AConfigurationOfWrongTypesShowsNothingAndTheGameGoesOn) {
    // Both values have the wrong type: a string where a boolean belongs, and a number where the
    // version string belongs.
    StartService(R"({"forceUpdate":{"android":{"enabled":"yes","appVersion":9}}})");
    const auto run = Run({"--frames", "180"}, /*paced=*/true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Journal("dialog_shown").empty());
    EXPECT_NE(run.err.find("[error] Config file not read: "), std::string::npos) << run.err;
    // The full count of 180 shows that the bad configuration did not cut the run short.
    EXPECT_NE(run.err.find("Dunesprint stopped after 180 frames"), std::string::npos);
}

TEST_F(ShellRunTest, APushedLinkIsOpenedOnlyWhenItIsHttps) {
    StartService();
    // The positive case comes first: it proves that a pushed link does reach the journal, which
    // gives the empty journal of the second run its meaning.
    Run({"--frames", "400", "--push", Write("link.json", R"({"data":{"link":"https://example.org/promo"}})").string()});
    auto opened = Journal("open_link");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://example.org/promo");

    std::filesystem::remove(dir / "journal.jsonl");
    // The raw string needs the J delimiter because the link ends in a parenthesis followed by a
    // quote, which would close a plain raw string early.
    const auto run = Run({"--frames", "400", "--push",
                          Write("script.json", R"J({"notification":{"title":"Hi"},"data":{"link":"javascript:alert(1)"}})J").string()});
    // Refusing a link is no failure of the run; it leaves a log line and the exit status stays 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Journal("open_link").empty());
    EXPECT_NE(run.err.find("Push link not opened: only https links are opened, not javascript:alert(1)"), std::string::npos)
        << run.err;
}

TEST_F(ShellRunTest, APushDuringARaceIsSavedAndActsNotAtAll) {
    StartService();
    // The message is held back for 12 seconds so that it arrives with the race under way. The link
    // is one that would be opened outside a race, so the empty journal is due to the race and not
    // to the link.
    const auto run = Run({"--autoplay", "drift", "--push",
                          Write("race.json", R"({"data":{"link":"https://example.org/promo"},"afterSeconds":12})").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("KeyValuePairlink: https://example.org/promo"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Push message saved; no action while a race is running."), std::string::npos);
    EXPECT_TRUE(Journal("open_link").empty());
}

TEST_F(ShellRunTest, AnUnreadablePushFileStopsTheRunWithAReason) {
    StartService();
    // The file is valid JSON, but its link is a number instead of a string.
    const auto run = Run({"--frames", "10", "--push", Write("bad.json", R"({"data":{"link":5}})").string()});
    // Differs from the status 1 that a game gives when its store is already in use.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Push message not delivered: "), std::string::npos) << run.err;
}

} // namespace
