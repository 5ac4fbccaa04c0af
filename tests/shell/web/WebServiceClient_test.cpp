#include "shell/WebServiceClient.h"

#include "platform/json/Value.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/web/WebTestFixture.h"

#include "apps/dunesprint-web/WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using engine::LogLevel;
using Orvanta::UserPrefsManager;
using Orvanta::WebServiceClient;
using shelltest::Reply;

// A text that appears nowhere else, so finding it in the log can only mean that the token leaked.
const std::string kSecretToken = "tok-SECRET-9f27c";

class WebServiceClientTest : public shelltest::WebTest {
protected:
    // Runs a call to its end, after which its log lines and stored values can be checked. A failed
    // assertion in here leaves just this helper, and the test goes on.
    void Run(engine::Routine routine) {
        host->StartRoutine(std::move(routine));
        ASSERT_TRUE(PumpIdle());
    }
    std::string StoredToken() const { return UserPrefsManager::GetString(UserPrefsManager::AUTH_TOKEN); }
    // Lines at `level` starting with `prefix`.
    int LinesStartingWith(LogLevel level, const std::string& prefix) const {
        int n = 0;
        for (const auto& l : log.lines())
            if (l.level == level && l.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

TEST_F(WebServiceClientTest, BaseUrlDefaultsToTheConstantAndDropsATrailingSlash) {
    // Sets the constant explicitly, because the fixture may have pointed the client elsewhere.
    WebServiceClient::SetBaseUrl(std::string(WebServiceClient::kDefaultBaseUrl));
    EXPECT_EQ(WebServiceClient::BaseUrl(), "https://api.dunesprint.example");
    // Two slashes are given to show that all trailing ones go; a single one left over would give
    // "//api/leaderboard".
    WebServiceClient::SetBaseUrl("http://127.0.0.1:8080//");
    EXPECT_EQ(WebServiceClient::Url("/api/leaderboard"), "http://127.0.0.1:8080/api/leaderboard");
    EXPECT_EQ(WebServiceClient::SharePageUrl(), "http://127.0.0.1:8080/share");
}

// Runs each posting call once with a stored token and compares the request and the log with the
// expected text. Sign-in must ignore the stored token, while the other two have to send it.
TEST_F(WebServiceClientTest, WireTable) {
    struct Case {
        const char* name;
        // A function and not a finished routine, so the call is made inside the loop, after the
        // token and the reply are in place.
        std::function<engine::Routine()> start;
        const char* method;
        const char* path;
        std::string body;
        bool authorized;
        std::string reply;
        std::string successLine;  // exact info line
    };
    // The success line of sign-in ends after its prefix because the answer holds the new token.
    // The other two calls append the answer, which need not be JSON, as "ok" shows.
    const std::vector<Case> cases = {
        {"sign-in", [] { return WebServiceClient::Authenticate("device-42"); }, "POST", "/api/authenticate",
         R"({"udid":"device-42"})", false, R"({"results":"fresh-token"})", "Authentication Success: "},
        {"name change", [] { return WebServiceClient::ChangeName("Driver"); }, "POST", "/api/change_name",
         R"({"name":"Driver"})", true, R"({"status":"success"})", R"(Change Name Success: {"status":"success"})"},
        {"points", [] { return WebServiceClient::RegisterPoints(1234); }, "POST", "/api/register_points",
         R"({"points":1234})", true, "ok", "Register Points Success: ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the sign-in case replaces it with the token from its
        // answer.
        UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer " + kSecretToken);
        server.SetReply(c.path, Reply{200, c.reply});
        // The server keeps the requests of earlier cases, so the check is for exactly one more and
        // then reads the last.
        int before = server.RequestCount();
        log.Clear();
        Run(c.start());

        auto requests = server.Requests();
        ASSERT_EQ(static_cast<int>(requests.size()), before + 1);
        const auto& seen = requests.back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.path, c.path);
        EXPECT_EQ(seen.body, c.body);
        // The count shows that the header was not added twice; reading the value alone would not
        // reveal a second one.
        EXPECT_EQ(seen.HeaderCount("Content-Type"), 1);
        EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        if (c.authorized) {
            EXPECT_EQ(seen.HeaderCount("Authorization"), 1);
            EXPECT_EQ(seen.Header("Authorization"), "bearer " + kSecretToken);
            // The body is logged just before it is sent.
            ASSERT_GE(log.lines().size(), 2u);
            // For the authorized calls the log starts with the exact body sent, which holds a name
            // or points and no secret.
            EXPECT_EQ(log.lines()[0].text, c.body);
        } else {
            EXPECT_EQ(seen.HeaderCount("Authorization"), 0);
            EXPECT_FALSE(log.Contains("device-42"));  // the credential is not logged
        }
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().level, LogLevel::Info);
        // The last line must match as a whole, so nothing may be added to it and nothing logged
        // after it.
        EXPECT_EQ(log.lines().back().text, c.successLine);
        EXPECT_FALSE(LogHasSecret(kSecretToken)) << log.Dump();
        // The new token comes from the answer and not from the preferences, so it needs a check of
        // its own.
        EXPECT_FALSE(LogHasSecret("fresh-token")) << log.Dump();
    }
}

TEST_F(WebServiceClientTest, LeaderboardIsAGetWithBothHeadersAndNoBody) {
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer " + kSecretToken);
    // This call returns an operation instead of a routine, so the test polls until it is done and
    // needs no host object.
    web::Operation op = WebServiceClient::SendGetLeaderboard();
    ASSERT_TRUE(PumpUntil([&] { return op.IsDone(); }));
    auto seen = server.Requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/api/leaderboard");
    // Content-Type is still sent with the GET, although there is no body to describe.
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_EQ(seen.Header("Authorization"), "bearer " + kSecretToken);
}

// Looks at the built request without sending it. The header must be present with an empty value
// and not left out when no token is stored.
TEST_F(WebServiceClientTest, ProtectedCallsWithoutATokenCarryAnEmptyAuthorization) {
    // The web client sends an empty header as "Authorization:" (its own tests check the bytes).
    auto request = WebServiceClient::MakeRequest(web::Method::Post, WebServiceClient::kChangeNamePath, "{}", true);
    const web::Header* auth = request.FindHeader("Authorization");
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(auth->value, "");
    EXPECT_EQ(request.url, server.BaseUrl() + "/api/change_name");
    EXPECT_EQ(request.headers.size(), 2u);
}

TEST_F(WebServiceClientTest, NameIsSentAsTypedAndEscaped) {
    // Mixes what JSON has to escape, a quote, a backslash and a line break, with multi-byte
    // characters that must come through unchanged.
    const std::string name = "Sa\"ra\\h\n\xE2\x80\x8F\xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9 \xF0\x9F\x9A\x97";
    Run(WebServiceClient::ChangeName(name));
    // Parsing the body and comparing the value leaves the form of the escapes open; what counts is
    // that the name comes back the same.
    auto body = json::Parse(server.Requests().back().body);
    ASSERT_TRUE(body.ok()) << body.error();
    // One member means that quotes inside the name did not break out and form others.
    EXPECT_EQ(body->size(), 1u);
    EXPECT_EQ((*body)["name"].get<std::string>(), name);
}

// Goes through the answers to sign-in. A usable token is stored with "bearer " in front; after any
// other answer the old value stays and one error is logged.
TEST_F(WebServiceClientTest, SignInAnswerTable) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> stored;  // empty: the old value stays
    };
    // The escapes sit in raw strings, so they reach the client as JSON escapes and become real
    // characters only after parsing. The limit is tested on both sides: 4096 letters are stored,
    // while the secret padded to 4097 bytes is refused. The secret is part of most refused bodies,
    // so a log line quoting the answer would be caught.
    const std::vector<Case> cases = {
        {"token", 200, R"({"results":")" + kSecretToken + R"("})", "bearer " + kSecretToken},
        {"other members ignored", 200, R"({"status":"ok","results":")" + kSecretToken + R"("})",
         "bearer " + kSecretToken},
        {"no results", 200, "{}", std::nullopt},
        {"null results", 200, R"({"results":null})", std::nullopt},
        {"empty results", 200, R"({"results":""})", std::nullopt},
        {"number results", 200, R"({"results":5})", std::nullopt},
        {"array answer", 200, R"(["x"])", std::nullopt},
        {"garbage", 200, "<html>oops " + kSecretToken, std::nullopt},
        {"empty body", 200, "", std::nullopt},
        {"server error", 500, R"({"results":")" + kSecretToken + R"("})", std::nullopt},
        // Only visible ASCII up to 4 KiB is a token: anything else would break every later call.
        {"line break in the token", 200, R"({"results":")" + kSecretToken + R"(\r\nX-Evil: 1"})", std::nullopt},
        {"NUL in the token", 200, R"({"results":")" + kSecretToken + R"(\u0000more"})", std::nullopt},
        {"blank in the token", 200, R"({"results":"tok )" + kSecretToken + R"("})", std::nullopt},
        {"tab at the end", 200, R"({"results":")" + kSecretToken + R"(\t"})", std::nullopt},
        {"not ASCII", 200, R"({"results":")" + kSecretToken + R"(\u00e9"})", std::nullopt},
        {"4 KiB token", 200, R"({"results":")" + std::string(4096, 'k') + R"("})", "bearer " + std::string(4096, 'k')},
        {"one byte over 4 KiB", 200, R"({"results":")" + kSecretToken + std::string(4097 - kSecretToken.size(), 'k') + R"("})",
         std::nullopt},
        {"a megabyte", 200, R"({"results":")" + kSecretToken + std::string(1 << 20, 'k') + R"("})", std::nullopt},
        {"unauthorized", 401, "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known old value tells "kept" apart from "cleared", which an empty start could not do.
        UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer old");
        server.SetReply("/api/authenticate", Reply{c.status, c.body});
        log.Clear();
        Run(WebServiceClient::Authenticate("device-42"));
        // Where no stored value is given, the old token is expected, so one comparison covers both
        // outcomes.
        EXPECT_EQ(StoredToken(), c.stored.value_or("bearer old"));
        if (c.stored) {
            EXPECT_EQ(LinesStartingWith(LogLevel::Info, "Authentication Success: "), 1);
            EXPECT_TRUE(log.Contains(LogLevel::Info, "Authentication Success: "));
            // The line must end right after the prefix, so not even a part of the token may
            // follow.
            EXPECT_EQ(log.lines().back().text, "Authentication Success: ");
        } else {
            EXPECT_EQ(LinesStartingWith(LogLevel::Error, "Authentication Failed: "), 1) << log.Dump();
            EXPECT_FALSE(log.Contains("Authentication Success"));
        }
        // Checked after failures too, since an error text that quotes the answer would give the
        // token away.
        EXPECT_FALSE(LogHasSecret(kSecretToken)) << log.Dump();
    }
}

TEST_F(WebServiceClientTest, AProtocolErrorLogsTheErrorText) {
    server.SetReply("/api/change_name", Reply{503, "down"});
    Run(WebServiceClient::ChangeName("Driver"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Change Name Failed: ")) << log.Dump();
    // The status has to be in the log, so that a failure can be told apart from an unreachable
    // server.
    EXPECT_TRUE(log.Contains("503")) << log.Dump();
}

// Answers come from outside and go to the log as text. Line breaks, escape sequences or great
// length must not produce extra lines or flood it.
TEST_F(WebServiceClientTest, AnswersGoToTheLogOnOneLineAndCut) {
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"forged line", "ok\n[error] Authentication Failed: forged\r\n"},
        {"terminal escape", "ok\x1b[2Jcleared\x7f"},
        {"long answer", std::string(100000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both paths log their answer, so both go through the same three bodies.
        for (const char* path : {"/api/change_name", "/api/register_points"}) {
            SCOPED_TRACE(path);
            server.SetReply(path, Reply{200, c.body});
            log.Clear();
            if (std::string(path) == "/api/change_name") Run(WebServiceClient::ChangeName("Driver"));
            else Run(WebServiceClient::RegisterPoints(3));
            // An answer with line breaks must not raise this count: two lines are expected however
            // many the body holds.
            ASSERT_EQ(log.lines().size(), 2u) << log.Dump();  // the body sent, then the answer
            const std::string& line = log.lines()[1].text;
            // The cast matters where char is signed, because bytes from 0x80 up would be negative
            // there and fail the comparison with 0x20.
            for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << int(ch);
            // The limit includes the prefix; an answer of 100000 bytes has to be cut to stay below
            // it.
            EXPECT_LE(line.size(), 600u);
        }
    }
    server.SetReply("/api/change_name", Reply{200, "ok\nnext"});
    log.Clear();
    Run(WebServiceClient::ChangeName("Driver"));
    // A line break is logged as a backslash and the letter n, so it stays visible without starting
    // a new line.
    EXPECT_EQ(log.lines().back().text, "Change Name Success: ok\\nnext");
    server.SetReply("/api/change_name", Reply{200, std::string(100000, 'x')});
    log.Clear();
    Run(WebServiceClient::ChangeName("Driver"));
    // The cut line names the full size, so a reader can see how much is absent.
    EXPECT_NE(log.lines().back().text.find("100000 bytes"), std::string::npos) << log.lines().back().text;
}

// With nothing listening, each call has to end by itself, log one error of its own and report
// failure where a callback was given.
TEST_F(WebServiceClientTest, AStoppedServerFailsEveryCallAndStoresNothing) {
    WebServiceClient::SetBaseUrl("http://127.0.0.1:" + std::to_string(shelltest::UnusedPort()));
    // Starts out empty, so a callback that never ran can be told apart from one that reported
    // false.
    std::optional<bool> registered;
    Run(WebServiceClient::Authenticate("device-42"));
    Run(WebServiceClient::ChangeName("Driver"));
    Run(WebServiceClient::RegisterPoints(10, [&](bool ok) { registered = ok; }));
    EXPECT_EQ(LinesStartingWith(LogLevel::Error, "Authentication Failed: "), 1) << log.Dump();
    EXPECT_EQ(LinesStartingWith(LogLevel::Error, "Change Name Failed: "), 1);
    EXPECT_EQ(LinesStartingWith(LogLevel::Error, "Register Points Failed: "), 1);
    // The key must not exist at all; storing an empty token after the failed sign-in would also be
    // wrong.
    EXPECT_FALSE(UserPrefsManager::HasKey(UserPrefsManager::AUTH_TOKEN));
    ASSERT_TRUE(registered.has_value());
    EXPECT_FALSE(*registered);
}

TEST_F(WebServiceClientTest, RegisterPointsReportsSuccess) {
    std::optional<bool> registered;
    server.SetReply("/api/register_points", Reply{200, "fine"});
    // A negative number is passed on as it is, and "fine" shows that success follows from the
    // status and not from the body.
    Run(WebServiceClient::RegisterPoints(-5, [&](bool ok) { registered = ok; }));
    EXPECT_EQ(server.Requests().back().body, R"({"points":-5})");
    ASSERT_TRUE(registered.has_value());
    EXPECT_TRUE(*registered);
}

// An empty identifier is refused before anything is sent, yet it is still logged as a failed
// sign-in.
TEST_F(WebServiceClientTest, ADeviceWithoutIdentifierDoesNotSignIn) {
    Run(WebServiceClient::Authenticate(""));
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(LinesStartingWith(LogLevel::Error, "Authentication Failed: "), 1);
}

TEST_F(WebServiceClientTest, StoppingTheRoutineAbandonsTheRequestQuietly) {
    server.SetReply("/api/change_name", Reply{200, "late", true});
    // The routine gets an owner of its own, so destroying it stops this one call and leaves the
    // fixture's host alone.
    auto& owner = engine->CreateObject("Owner").AddComponent<shelltest::RoutineHost>();
    owner.StartRoutine(WebServiceClient::ChangeName("Driver"));
    // The owner may be destroyed only once the request has reached the server; earlier, there
    // would be no running transfer to cancel.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1; }));
    engine::Engine::Destroy(&owner.gameObject());
    Frames(3);  // destroyed, routine dropped, then polled
    // Checked while the server still holds the answer, so the request cannot simply have finished.
    EXPECT_EQ(web::WebClient::Default().InFlight(), 0u);  // cancelled, not left running
    server.Release();
    // After the release a late answer gets five frames to show up; an abandoned call logs neither
    // success nor failure.
    Frames(5);
    EXPECT_FALSE(log.Contains("Change Name Success"));
    EXPECT_FALSE(log.Contains("Change Name Failed"));
}

// Against the local stand-in of the real service.
class WebServiceStandInTest : public shelltest::WebTest {
protected:
    // Starting can fail, and the assertion then ends the test before its body runs. The port is
    // known only after the start, so the base address is set last.
    void SetUp() override {
        auto started = standIn.Start();
        ASSERT_TRUE(started.ok) << started.error;
        WebServiceClient::SetBaseUrl("http://127.0.0.1:" + std::to_string(standIn.Port()));
    }
    void Run(engine::Routine routine) {
        host->StartRoutine(std::move(routine));
        ASSERT_TRUE(PumpIdle());
    }
    webservice::WebServiceStandIn standIn{webservice::StandInOptions{":memory:"}};
};

// Follows the real order of calls: sign-in stores the token, the name and the points are sent with
// it, and the leaderboard then has to show both in one row.
TEST_F(WebServiceStandInTest, SignInNameAndPointsReachTheLeaderboard) {
    Run(WebServiceClient::Authenticate("device-standin-1"));
    std::string stored = UserPrefsManager::GetString(UserPrefsManager::AUTH_TOKEN);
    ASSERT_EQ(stored.rfind("bearer ", 0), 0u) << log.Dump();
    // The prefix "bearer " is seven characters long, so the rest is the bare token, which is what
    // the log must not contain.
    std::string token = stored.substr(7);
    EXPECT_FALSE(token.empty());
    EXPECT_FALSE(LogHasSecret(token)) << log.Dump();

    Run(WebServiceClient::ChangeName("DriftKing"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Change Name Success: ")) << log.Dump();
    std::optional<bool> registered;
    Run(WebServiceClient::RegisterPoints(4200, [&](bool ok) { registered = ok; }));
    // An empty value counts as false here, so a callback that never ran fails the test as well.
    ASSERT_TRUE(registered.value_or(false)) << log.Dump();

    web::Operation op = WebServiceClient::SendGetLeaderboard();
    ASSERT_TRUE(PumpUntil([&] { return op.IsDone(); }));
    ASSERT_TRUE(op.Succeeded()) << op.Error();
    auto board = json::Parse(op.Text());
    ASSERT_TRUE(board.ok());
    // One row shows that the name and the points were booked to the same player and not to two.
    ASSERT_EQ((*board)["results"].size(), 1u);
    EXPECT_EQ((*board)["results"][0]["name"].get<std::string>(), "DriftKing");
    EXPECT_EQ((*board)["results"][0]["points"].get<int>(), 4200);
    EXPECT_FALSE(LogHasSecret(token)) << log.Dump();
}

TEST_F(WebServiceStandInTest, AWrongTokenIsRefused) {
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer not-a-token");
    Run(WebServiceClient::ChangeName("Intruder"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Change Name Failed: ")) << log.Dump();
    EXPECT_TRUE(log.Contains("401"));
}

} // namespace
