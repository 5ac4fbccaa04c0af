// The configuration file, feedback reports and share page served by the stand-in.
#include "apps/dunesprint-web/FeedbackStore.h"
#include "apps/dunesprint-web/WebServiceStandIn.h"
#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// A body the service accepts with 200. Callers change a copy of it, so a test shows only the
// member it is about. The ordered_json alias keeps members in the order written here, where plain
// nlohmann::json would sort them by key.
Json GoodReport() {
    return Json::parse(R"({"PN_Token":"t","app_name":"com.orvanta.dunesprint","app_version":"1.0.0","country":"SA",)"
                       R"("device_type":"Pixel","info":{"countryCode":"SA","user_id":"abc","storage":{"freeDiskSpace":"2 GB",)"
                       R"("totalDiskSpace":"6 GB","usedDiskSpace":"4 GB"}},"message":"hello","os_version":"Android 14",)"
                       R"("user_id":"abc","user_ip":"127.0.0.1","type":"problem"})");
}

class ShellEndpointsTest : public ::testing::Test {
protected:
    // An empty `config` leaves configPath unset, which is how a test asks for a service without a
    // configuration file. The client is made last because it needs the port of a service that has
    // started.
    void Start(const std::string& config) {
        webservice::StandInOptions options;
        options.databasePath = (dir.path() / "web.sqlite").string();
        if (!config.empty()) {
            options.configPath = (dir.path() / "config.json").string();
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the service looks at it.
            std::ofstream(options.configPath) << config;
        }
        service = std::make_unique<webservice::WebServiceStandIn>(options);
        const auto started = service->Start();
        ASSERT_TRUE(started.ok) << started.error;
        client = std::make_unique<standintest::ServiceClient>(service->Port());
    }
    // Reads the reports through a second store on the service's database file, so call it after
    // the service has stopped. A failed open is recorded as a test failure and gives an empty
    // list, which the caller's size check then catches.
    std::vector<webservice::FeedbackEntry> Stored() {
        std::string error;
        auto store = webservice::FeedbackStore::Open((dir.path() / "web.sqlite").string(), error);
        EXPECT_TRUE(store) << error;
        return store ? store->Reports().value_or(std::vector<webservice::FeedbackEntry>{}) : std::vector<webservice::FeedbackEntry>{};
    }

    standintest::TempDir dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
    std::unique_ptr<standintest::ServiceClient> client;
};

TEST_F(ShellEndpointsTest, TheConfigurationFileIsServedAsGivenOrNotFound) {
    const std::string config = R"({"forceUpdate":{"android":{"enabled":true,"appVersion":"9.0"}}})";
    Start(config);
    const auto answer = client->Get("/configs/dunesprint.json", std::nullopt);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, config);
    // web.sqlite does exist in the folder that holds config.json, so the 404 is not just the
    // answer for an absent file.
    EXPECT_EQ(client->Get("/configs/../web.sqlite", std::nullopt).status, 404);
    // The first service must be gone before Start opens the same database again. Start also
    // replaces the client, which still points at the old port.
    service.reset();
    Start("");
    EXPECT_EQ(client->Get("/configs/dunesprint.json", std::nullopt).status, 404);
}

TEST_F(ShellEndpointsTest, AMissingConfigurationFileStopsTheStart) {
    webservice::StandInOptions options;
    options.databasePath = (dir.path() / "web.sqlite").string();
    options.configPath = (dir.path() / "absent.json").string();
    webservice::WebServiceStandIn standIn(options);
    const auto started = standIn.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("config"), std::string::npos) << started.error;
}

TEST_F(ShellEndpointsTest, AGoodReportIsStoredAndAMalformedOneIs400) {
    Start("");
    EXPECT_EQ(client->Post("/v2/api/save_feedback_json", GoodReport().dump(), std::nullopt).status, 200);
    auto suggestion = GoodReport();
    suggestion["type"] = "suggestion";
    suggestion["message"] = "more cars";
    EXPECT_EQ(client->Post("/v2/api/save_feedback_json", suggestion.dump(), std::nullopt).status, 200);

    struct Bad {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    // Each entry spoils one thing in a fresh copy of the good report, so a 400 can be traced to
    // that one change.
    const std::vector<Bad> bad{
        {"unknown type", [](Json& r) { r["type"] = "praise"; }},
        {"empty message", [](Json& r) { r["message"] = ""; }},
        {"message not a string", [](Json& r) { r["message"] = 5; }},
        {"missing member", [](Json& r) { r.erase("user_ip"); }},
        {"extra member", [](Json& r) { r["extra"] = "x"; }},
        {"storage not in GB", [](Json& r) { r["info"]["storage"]["freeDiskSpace"] = "2"; }},
        {"info not an object", [](Json& r) { r["info"] = "x"; }},
        {"null token", [](Json& r) { r["PN_Token"] = nullptr; }},
        {"long message", [](Json& r) { r["message"] = std::string(5000, 'a'); }},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        Json report = GoodReport();
        b.spoil(report);
        EXPECT_EQ(client->Post("/v2/api/save_feedback_json", report.dump(), std::nullopt).status, 400);
    }
    // The first body does not parse at all; the second is valid JSON but not an object.
    EXPECT_EQ(client->Post("/v2/api/save_feedback_json", "not json", std::nullopt).status, 400);
    EXPECT_EQ(client->Post("/v2/api/save_feedback_json", "[]", std::nullopt).status, 400);

    service->Stop();
    const auto stored = Stored();
    // Two good reports were posted and eleven bad bodies, nine from the table and two literal
    // ones, so a count of two shows that no refused body was stored.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].type, "problem");
    EXPECT_EQ(stored[0].message, "hello");
    // Compares text, not parsed values: the stored report must match the posted bytes, member
    // order included.
    EXPECT_EQ(stored[0].report, GoodReport().dump());
    EXPECT_EQ(stored[1].type, "suggestion");
    EXPECT_EQ(stored[1].message, "more cars");
}

TEST_F(ShellEndpointsTest, TheSharePageAnswers) {
    Start("");
    const auto answer = client->Get("/share", std::nullopt);
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Dunesprint"), std::string::npos);
}

} // namespace
