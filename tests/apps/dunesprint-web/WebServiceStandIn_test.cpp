#include "apps/dunesprint-web/WebServiceStandIn.h"

#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using standintest::Answer;
using standintest::StandInTest;

std::string Bearer(const std::string& token) { return "bearer " + token; }

bool IsHexToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(StandInTest, SignInAnswersTheTokenAsResultsOnly) {
    const Answer answer = client->Post("/api/authenticate", R"({"udid":"device-1"})", std::nullopt);
    ASSERT_EQ(answer.status, 200);
    const json parsed = json::parse(answer.body);
    ASSERT_TRUE(parsed.is_object());
    ASSERT_EQ(parsed.size(), 1u);
    const std::string token = parsed.at("results").get<std::string>();
    EXPECT_TRUE(IsHexToken(token)) << token;
    EXPECT_EQ(answer.body, R"({"results":")" + token + R"("})");
}

TEST_F(StandInTest, TokensAreBoundToDevices) {
    const std::string first = client->SignIn("device-1");
    EXPECT_EQ(client->SignIn("device-1"), first);
    const std::string second = client->SignIn("device-2");
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsHexToken(second));
}

TEST_F(StandInTest, TokensSurviveARestartOnTheSameDatabase) {
    const std::string token = client->SignIn("device-1");
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":7})", Bearer(token)).status, 200);
    Restart();

    EXPECT_EQ(client->Post("/api/change_name", R"({"name":"Samir"})", Bearer(token)).status, 200);
    EXPECT_EQ(client->SignIn("device-1"), token);
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).body,
              R"({"status":"success","results":[{"name":"Samir","points":7,"isMine":true}]})");
}

TEST_F(StandInTest, NameChangeAndPointsAnswerSuccess) {
    const std::string token = client->SignIn("device-1");
    const Answer name = client->Post("/api/change_name", R"({"name":"PLAYER_123"})", Bearer(token));
    EXPECT_EQ(name.status, 200);
    EXPECT_EQ(name.body, R"({"status":"success"})");
    const Answer points = client->Post("/api/register_points", R"({"points":250})", Bearer(token));
    EXPECT_EQ(points.status, 200);
    EXPECT_EQ(points.body, R"({"status":"success"})");
}

TEST_F(StandInTest, LeaderboardListsRankedPlayersMostPointsFirst) {
    const struct {
        const char* device;
        const char* name;
        std::vector<int> registrations;
    } players[] = {
        {"d-low", "Low", {50}},
        {"d-high", "High", {300}},
        {"d-mid", "Mid", {100, 20}},  // registrations add up
        {"d-tie", "Tie", {120}},      // same total as Mid, signed in later: after it
        {"d-none", "Unranked", {}},   // never registered points: not listed
    };
    std::string midToken;
    for (const auto& p : players) {
        const std::string token = client->SignIn(p.device);
        if (std::string(p.device) == "d-mid") midToken = token;
        ASSERT_EQ(client->Post("/api/change_name", json{{"name", p.name}}.dump(), Bearer(token)).status, 200);
        for (int points : p.registrations) {
            ASSERT_EQ(client->Post("/api/register_points", json{{"points", points}}.dump(), Bearer(token)).status, 200);
        }
    }
    const Answer answer = client->Get("/api/leaderboard", Bearer(midToken));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body,
              R"({"status":"success","results":[)"
              R"({"name":"High","points":300,"isMine":false},)"
              R"({"name":"Mid","points":120,"isMine":true},)"
              R"({"name":"Tie","points":120,"isMine":false},)"
              R"({"name":"Low","points":50,"isMine":false}]})");
}

TEST_F(StandInTest, EmptyLeaderboardHasAnEmptyList) {
    const std::string token = client->SignIn("device-1");
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).body, R"({"status":"success","results":[]})");
}

TEST_F(StandInTest, PointsTotalSaturatesAtTheIntegerMaximum) {
    const std::string token = client->SignIn("device-1");
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":2147483647})", Bearer(token)).status, 200);
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":5})", Bearer(token)).status, 200);
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":0})", Bearer(token)).status, 200);
    const json board = json::parse(client->Get("/api/leaderboard", Bearer(token)).body);
    EXPECT_EQ(board["results"][0]["points"], 2147483647);
}

TEST_F(StandInTest, NamesAreStoredVerbatim) {
    const std::string names[] = {
        "Robert'); DROP TABLE players;--",
        R"(say "hi" \ back\slash)",
        "%_* LIKE '%'",
        "\xD8\xB9\xD9\x85\xD8\xB1 \xF0\x9F\x98\x80",  // Arabic and an emoji
        "line\nbreak\ttab",
        "",
    };
    int device = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string token = client->SignIn("device-" + std::to_string(++device));
        ASSERT_EQ(client->Post("/api/change_name", json{{"name", name}}.dump(), Bearer(token)).status, 200);
        ASSERT_EQ(client->Post("/api/register_points", json{{"points", 1000 - device}}.dump(), Bearer(token)).status,
                  200);
    }
    const std::string token = client->SignIn("device-1");
    const json board = json::parse(client->Get("/api/leaderboard", Bearer(token)).body);
    ASSERT_EQ(board["results"].size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(board["results"][i]["name"], names[i]);
    }
}

TEST_F(StandInTest, MalformedBodiesAreRefusedWith400) {
    const std::string token = client->SignIn("device-1");
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"/api/authenticate", ""},
        {"/api/authenticate", "not json"},
        {"/api/authenticate", "[\"udid\"]"},
        {"/api/authenticate", "null"},
        {"/api/authenticate", "{}"},
        {"/api/authenticate", R"({"UDID":"x"})"},
        {"/api/authenticate", R"({"udid":5})"},
        {"/api/authenticate", R"({"udid":null})"},
        {"/api/authenticate", R"({"udid":""})"},
        {"/api/authenticate", R"({"udid":"x","extra":1})"},
        {"/api/authenticate", R"({"udid":"x")"},
        {"/api/authenticate", "{\"udid\":\"\xFF\xFE\"}"},
        {"/api/authenticate", json{{"udid", std::string(300, 'd')}}.dump()},
        {"/api/change_name", "{}"},
        {"/api/change_name", R"({"name":["a"]})"},
        {"/api/change_name", R"({"name":{"first":"a"}})"},
        {"/api/change_name", R"({"Name":"abcd"})"},
        {"/api/register_points", "{}"},
        {"/api/register_points", R"({"points":"5"})"},
        {"/api/register_points", R"({"points":1.5})"},
        {"/api/register_points", R"({"points":1e3})"},
        {"/api/register_points", R"({"points":true})"},
        {"/api/register_points", R"({"points":null})"},
        {"/api/register_points", R"({"points":-1})"},
        {"/api/register_points", R"({"points":2147483648})"},
        {"/api/register_points", R"({"points":18446744073709551615})"},
        {"/api/register_points", R"({"points":99999999999999999999999})"},
        {"/api/register_points", R"({"points":5,"points2":5})"},
        {"/api/register_points", std::string(15 * 1024, '[')},
        {"/api/register_points", "{\"points\":" + std::string(1024 * 1024, '1') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 60));
        const Answer answer = client->Post(c.path, c.body, Bearer(token));
        EXPECT_EQ(answer.status, 400) << answer.body;
        const json parsed = json::parse(answer.body, nullptr, false);
        EXPECT_TRUE(parsed.is_object() && parsed.value("status", "") == "error") << answer.body;
    }
    // Still serving, nothing was registered.
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).body, R"({"status":"success","results":[]})");
}

TEST_F(StandInTest, ProtectedCallsNeedAValidToken) {
    const std::string token = client->SignIn("device-1");
    const struct {
        const char* label;
        std::optional<std::string> authorization;
    } credentials[] = {
        {"no header", std::nullopt},
        {"empty value", std::string()},
        {"scheme only", std::string("bearer ")},
        {"unknown token", Bearer(std::string(64, 'a'))},
        {"token without scheme", token},
        {"other scheme", "Basic " + token},
        {"token with a tail", Bearer(token) + "x"},
    };
    const struct {
        const char* method;
        const char* path;
        const char* body;
    } calls[] = {
        {"POST", "/api/change_name", R"({"name":"abcd"})"},
        {"GET", "/api/leaderboard", ""},
        {"POST", "/api/register_points", R"({"points":1})"},
        {"POST", "/api/register_points", "malformed"},  // 401 comes before 400
    };
    for (const auto& call : calls) {
        for (const auto& credential : credentials) {
            SCOPED_TRACE(std::string(call.path) + " " + call.body + ", " + credential.label);
            const Answer answer = std::string(call.method) == "GET"
                                      ? client->Get(call.path, credential.authorization)
                                      : client->Post(call.path, call.body, credential.authorization);
            EXPECT_EQ(answer.status, 401) << answer.body;
            EXPECT_EQ(answer.body, R"({"status":"error","message":"unauthorized"})");
        }
    }
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).status, 200);
}

TEST_F(StandInTest, UnknownPathsAndMethodsAre404) {
    EXPECT_EQ(client->Get("/api/authenticate", std::nullopt).status, 404);
    EXPECT_EQ(client->Post("/api/leaderboard", "{}", std::nullopt).status, 404);
    EXPECT_EQ(client->Get("/share", std::nullopt).status, 404);
}

TEST_F(StandInTest, ConcurrentSignInsGetDistinctTokens) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10;
    std::vector<std::vector<std::string>> tokens(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            standintest::ServiceClient own(service->Port());
            for (int i = 0; i < kPerThread; ++i) {
                tokens[t].push_back(own.SignIn("device-" + std::to_string(t) + "-" + std::to_string(i)));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& list : tokens) distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(StandInStart, FailsCleanlyOnAFileThatIsNotADatabase) {
    standintest::TempDir dir;
    const auto path = (dir.path() / "garbage.db").string();
    std::ofstream(path) << std::string(4096, 'x');
    webservice::WebServiceStandIn service({.databasePath = path});
    const auto started = service.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("database"), std::string::npos) << started.error;
}

TEST(StandInStart, FailsCleanlyOnAPortInUse) {
    standintest::TempDir dir;
    webservice::WebServiceStandIn first({.databasePath = (dir.path() / "a.db").string()});
    ASSERT_TRUE(first.Start().ok);
    webservice::WebServiceStandIn second({.databasePath = (dir.path() / "b.db").string(), .port = first.Port()});
    const auto started = second.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("cannot bind"), std::string::npos) << started.error;
}

} // namespace
