/*
 * Checks the player service over real HTTP: sign-in, name changes, points, the leaderboard, and
 * what it refuses. Most tests sign in a device, pass its token through Bearer to the protected
 * calls, then read the leaderboard to see what was really stored. Requests whose exact bytes or
 * framing matter are written by hand and sent with RawExchange. The StandInStart tests build the
 * service themselves, because the StandInTest fixture throws when a start fails and they need to
 * look at that failure.
 */
#include "apps/dunesprint-web/WebServiceStandIn.h"

#include "tests/apps/dunesprint-web/StandInFixture.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using standintest::Answer;
using standintest::StandInTest;

// The tests rely on this exact form, a lower-case scheme and one blank; the refusal tests below
// vary it by single characters.
std::string Bearer(const std::string& token) { return "bearer " + token; }

// Upper-case digits fail too, so this fixes the spelling of a token as well as its length.
bool IsHexToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(StandInTest, SignInAnswersTheTokenAsResultsOnly) {
    const Answer answer = client->Post("/api/authenticate", R"({"udid":"device-1"})", std::nullopt);
    ASSERT_EQ(answer.status, 200);
    const json parsed = json::parse(answer.body);
    ASSERT_TRUE(parsed.is_object());
    // With exactly one member, a status or message beside the token would fail the test.
    ASSERT_EQ(parsed.size(), 1u);
    const std::string token = parsed.at("results").get<std::string>();
    EXPECT_TRUE(IsHexToken(token)) << token;
    // The parsed checks above would accept extra whitespace; comparing the text does not.
    EXPECT_EQ(answer.body, R"({"results":")" + token + R"("})");
}

TEST_F(StandInTest, TokensAreBoundToDevices) {
    const std::string first = client->SignIn("device-1");
    // Signing in again must return the existing token, since a new one would cut the device off
    // from its name and points.
    EXPECT_EQ(client->SignIn("device-1"), first);
    const std::string second = client->SignIn("device-2");
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsHexToken(second));
}

TEST_F(StandInTest, TokensSurviveARestartOnTheSameDatabase) {
    const std::string token = client->SignIn("device-1");
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":7})", Bearer(token)).status, 200);
    // Replaces both service and client, so whatever the calls below still find must have come from
    // the database file.
    Restart();

    // The old token is used before any new sign-in, which shows that it was stored and not issued
    // again on demand.
    EXPECT_EQ(client->Post("/api/change_name", R"({"name":"Samir"})", Bearer(token)).status, 200);
    EXPECT_EQ(client->SignIn("device-1"), token);
    // The 7 points were registered before the restart and the name was set after it, so this row
    // joins data from both runs.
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
    // The players sign in out of rank order, so the expected list cannot come from insertion
    // order. Mid reaches 100 + 20 = 120 and equals Tie, which leaves the earlier sign-in to decide
    // their order.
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
        // The board is later requested as Mid, so isMine has to be true on the second row and not
        // simply on the first.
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

// The total already sits at 2147483647 when 5 more arrive; it must stay there and not wrap to a
// negative number. Adding 0 is accepted and changes nothing.
TEST_F(StandInTest, PointsTotalSaturatesAtTheIntegerMaximum) {
    const std::string token = client->SignIn("device-1");
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":2147483647})", Bearer(token)).status, 200);
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":5})", Bearer(token)).status, 200);
    ASSERT_EQ(client->Post("/api/register_points", R"({"points":0})", Bearer(token)).status, 200);
    const json board = json::parse(client->Get("/api/leaderboard", Bearer(token)).body);
    EXPECT_EQ(board["results"][0]["points"], 2147483647);
}

TEST_F(StandInTest, NamesAreStoredVerbatim) {
    // Text with a meaning in SQL, JSON or LIKE patterns, text beyond ASCII, control characters and
    // the empty name must all come back unchanged.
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
        // Building the body with the JSON library escapes quotes, backslashes and line breaks, so
        // the request stays valid for each name.
        ASSERT_EQ(client->Post("/api/change_name", json{{"name", name}}.dump(), Bearer(token)).status, 200);
        // `device` was raised just above, so the six players get 999 down to 994 points. The board
        // sorts by points, which puts its rows in the order of `names` and lets the loop below
        // compare by index.
        ASSERT_EQ(client->Post("/api/register_points", json{{"points", 1000 - device}}.dump(), Bearer(token)).status,
                  200);
    }
    const std::string token = client->SignIn("device-1");
    const json board = json::parse(client->Get("/api/leaderboard", Bearer(token)).body);
    // Must be an ASSERT: the loop below indexes the rows and needs them all to be there.
    ASSERT_EQ(board["results"].size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(board["results"][i]["name"], names[i]);
    }
}

TEST_F(StandInTest, MalformedBodiesAreRefusedWith400) {
    const std::string token = client->SignIn("device-1");
    // The points cases sit around the accepted range of 0 to 2147483647. 2147483648 is one too
    // many, 18446744073709551615 is the largest unsigned 64-bit value, and the longer number fits
    // no 64-bit integer. 1e3 is a whole number, but the JSON library reads it as floating point.
    // The bytes FF FE are not valid UTF-8. The run of opening brackets tests very deep nesting,
    // and the last body tests sheer size.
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
        // The trace is cut to 60 characters because one of the bodies is over a megabyte long.
        SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 60));
        // The token is valid, so a refusal can only be about the body and not a 401.
        const Answer answer = client->Post(c.path, c.body, Bearer(token));
        EXPECT_EQ(answer.status, 400) << answer.body;
        const json parsed = json::parse(answer.body, nullptr, false);
        // value() throws on anything but an object, so is_object() has to be tested first.
        EXPECT_TRUE(parsed.is_object() && parsed.value("status", "") == "error") << answer.body;
    }
    // Still serving, nothing was registered.
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).body, R"({"status":"success","results":[]})");
}

TEST_F(StandInTest, ProtectedCallsNeedAValidToken) {
    const std::string token = client->SignIn("device-1");
    const struct {
        const char* label;
        // An optional keeps two cases apart: no Authorization header at all, and a header with an
        // empty value.
        std::optional<std::string> authorization;
    } credentials[] = {
        {"no header", std::nullopt},
        {"empty value", std::string()},
        {"scheme only", std::string("bearer ")},
        {"unknown token", Bearer(std::string(64, 'a'))},
        {"token without scheme", token},
        {"other scheme", "Basic " + token},
        {"token with a tail", Bearer(token) + "x"},
        {"vertical tab after the token", Bearer(token) + "\v"},
        {"form feed after the token", Bearer(token) + "\f"},
        {"blank inside", "bearer  " + token},
    };
    // Four calls with ten credentials each make forty requests. The answer must be the same text
    // in each, so it does not tell which part of the credential was wrong.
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
    // The same token still works in its proper form, so the refusals came from the way it was
    // presented.
    EXPECT_EQ(client->Get("/api/leaderboard", Bearer(token)).status, 200);
}

TEST_F(StandInTest, ATokenFollowedByANulAndMoreIsRefused) {
    // Sent raw: a client library would cut the header at the NUL itself.
    const std::string token = client->SignIn("device-1");
    // The strings with a NUL are built with an explicit length, 5 for the NUL and "more", since a
    // plain literal would end at the NUL. The exact token is sent the same raw way and must give
    // 200, which shows that the hand-written request itself is fine.
    struct Case {
        const char* label;
        std::string authorization;
        int status;
    } cases[] = {
        {"exact", Bearer(token), 200},
        {"NUL and more", Bearer(token) + std::string("\0more", 5), 401},
        {"NUL at the end", Bearer(token) + std::string("\0", 1), 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // "Connection: close" makes the server end the connection after its answer, so RawExchange
        // returns at once and does not wait out its timeout.
        const std::string answer = standintest::RawExchange(
            service->Port(), "GET /api/leaderboard HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + c.authorization +
                                 "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(standintest::RawStatus(answer), c.status) << answer;
    }
}

TEST_F(StandInTest, EveryBodyIsCappedChunkedOrNot) {
    // A valid sign-in padded far beyond the cap: only the way it is framed differs.
    const std::string body = R"({"udid":"device-1")" + std::string(1024 * 1024, ' ') + "}";
    std::string chunked;
    // The body is 18 + 1048576 + 1 = 1048595 bytes. That makes 128 pieces of 8192 bytes, each with
    // the size line "2000" in hexadecimal, and a last piece of 19 bytes with the size line "13".
    for (std::size_t at = 0; at < body.size(); at += 8192) {
        const std::string piece = body.substr(at, 8192);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunked += std::string(size) + "\r\n" + piece + "\r\n";
    }
    // A chunk of size zero followed by an empty line marks the end of a chunked body.
    chunked += "0\r\n\r\n";
    const std::string head = "POST /api/authenticate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    // The third request states a length of 20 that would pass for a small body, although the
    // chunks carry the full megabyte. The fourth states no length at all.
    struct Case {
        const char* label;
        std::string request;
    } cases[] = {
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
        {"with a length", head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
        {"chunked with a length too", head + "Content-Length: 20\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
        {"no length, read to the end", head + "Connection: close\r\n\r\n" + body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The server may close while the body is still being sent; RawExchange then stops sending
        // and reads whatever answer is there.
        const std::string answer = standintest::RawExchange(service->Port(), c.request);
        const int status = standintest::RawStatus(answer);
        // Accepts any 4xx status, as the framings need not be refused with the same one. If no
        // answer came, RawStatus gives 0 and this check fails.
        EXPECT_GE(status, 400) << answer.substr(0, 200);
        EXPECT_LT(status, 500) << answer.substr(0, 200);
        EXPECT_EQ(answer.find("\"results\""), std::string::npos) << "no sign-in over the cap";
    }
    // A small chunked body is refused the same way: its length is not known before it is read.
    const std::string small = R"({"udid":"device-2"})";
    // The "13" is hexadecimal for the 19 bytes of `small`. The body is a valid sign-in well under
    // the cap, so only its framing can cause the 411.
    const std::string answer = standintest::RawExchange(
        service->Port(), head + "Transfer-Encoding: chunked\r\n\r\n" + "13\r\n" + small + "\r\n0\r\n\r\n");
    EXPECT_EQ(standintest::RawStatus(answer), 411) << answer;
    // A 401 is the normal answer without a token, so it is enough to show that the service still
    // handles requests.
    EXPECT_EQ(client->Get("/api/leaderboard", std::nullopt).status, 401) << "still serving";
}

TEST_F(StandInTest, IdleConnectionsDoNotStarveRealRequests) {
    // Held through pointers because an IdleConnection cannot be copied or moved; the connections
    // stay open until the test ends.
    std::vector<std::unique_ptr<standintest::IdleConnection>> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(std::make_unique<standintest::IdleConnection>(service->Port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // every idle one reaches a worker
    const std::string body = R"({"udid":"device-1"})";
    // Waits at most 2000 ms for data, so a service that answers only after the idle connections
    // time out much later would fail here.
    const std::string answer = standintest::RawExchange(
        service->Port(),
        "POST /api/authenticate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
        2000);
    EXPECT_EQ(standintest::RawStatus(answer), 200) << "answered while 60 connections sat idle: " << answer;
}

// The first two paths exist under the other method, and a wrong method is answered with 404 like
// an unknown path. None of the calls carries a token, so the 404 also comes before any 401.
TEST_F(StandInTest, UnknownPathsAndMethodsAre404) {
    EXPECT_EQ(client->Get("/api/authenticate", std::nullopt).status, 404);
    EXPECT_EQ(client->Post("/api/leaderboard", "{}", std::nullopt).status, 404);
    EXPECT_EQ(client->Get("/api/share", std::nullopt).status, 404);
}

TEST_F(StandInTest, ConcurrentSignInsGetDistinctTokens) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10;
    // Sized before the threads start. Each thread appends only to its own inner list and the outer
    // vector is not resized, so no lock is needed.
    std::vector<std::vector<std::string>> tokens(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            // Each thread has its own client, so the sign-ins can reach the service at the same
            // time instead of sharing one connection.
            standintest::ServiceClient own(service->Port());
            for (int i = 0; i < kPerThread; ++i) {
                tokens[t].push_back(own.SignIn("device-" + std::to_string(t) + "-" + std::to_string(i)));
            }
        });
    }
    // The lists may be read only after the threads have finished; join also makes their writes
    // visible here.
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& list : tokens) distinct.insert(list.begin(), list.end());
    // The set drops repeats, so two devices sharing a token would leave fewer than 80 entries.
    // Failed sign-ins return an empty string and would shorten it as well.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(StandInStart, FailsCleanlyOnAFileThatIsNotADatabase) {
    standintest::TempDir dir;
    const auto path = (dir.path() / "garbage.db").string();
    // The file exists and can be read, so the start has to fail on its content and not on a
    // missing path.
    std::ofstream(path) << std::string(4096, 'x');
    webservice::WebServiceStandIn service({.databasePath = path});
    const auto started = service.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("database"), std::string::npos) << started.error;
}

TEST(StandInStart, ADatabasePathThatIsALinkIsRefusedAndItsTargetLeftAlone) {
    standintest::TempDir dir;
    const auto target = dir.path() / "elsewhere";
    std::ofstream(target) << "kept";
    // Set explicitly so that the process umask does not decide the starting mode that is compared
    // below.
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    const auto link = dir.path() / "players.db";
    std::filesystem::create_symlink(target, link);
    webservice::WebServiceStandIn service({.databasePath = link.string()});
    const auto started = service.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("link"), std::string::npos) << started.error;
    // Checks that the refused start did not change the mode of the file behind the link; the
    // content is checked separately below.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all, std::filesystem::perms(0644));
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "kept");
}

TEST(StandInStart, FailsCleanlyOnAPortInUse) {
    standintest::TempDir dir;
    // `first` stays in scope and so keeps its port taken. The two services use different
    // databases, which leaves the port as the one thing they compete for.
    webservice::WebServiceStandIn first({.databasePath = (dir.path() / "a.db").string()});
    ASSERT_TRUE(first.Start().ok);
    webservice::WebServiceStandIn second({.databasePath = (dir.path() / "b.db").string(), .port = first.Port()});
    const auto started = second.Start();
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.error.find("cannot bind"), std::string::npos) << started.error;
}

} // namespace
