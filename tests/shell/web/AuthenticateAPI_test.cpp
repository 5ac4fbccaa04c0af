/*
 * Checks the welcome screen's two requests: signing in when it is shown without a stored token,
 * and changing the player's name. The fixture builds the screen with its input field, and the test
 * server records what was sent. A name change runs on the script returned by nameChangeHost, or on
 * the screen itself when no host is set, which decides whether it outlives the screen being
 * hidden.
 */
#include "shell/AuthenticateAPI.h"

#include "platform/app/SystemInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/json/Value.h"
#include "platform/ui/InputField.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/web/WebTestFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using Orvanta::AuthenticateAPI;
using Orvanta::UserPrefsManager;
using shelltest::Reply;

class AuthenticateAPITest : public shelltest::WebTest {
protected:
    AuthenticateAPITest() {
        device::SystemInfo::SetDeviceUniqueIdentifier("device-welcome");
        server.SetReply("/api/authenticate", Reply{200, R"({"results":"tok-api"})"});
    }
    // The host is static and one test sets a lambda that refers to a local variable. Left in
    // place, it would dangle in the next test.
    ~AuthenticateAPITest() override { AuthenticateAPI::nameChangeHost = nullptr; }

    AuthenticateAPI& MakeWelcomeScreen() {
        // Held back so that the input field is assigned before the component's hooks run.
        engine->SuspendActivation();
        welcome = &engine::GameObject::Create("Welcome");
        field = &engine::GameObject::Create("NameField", &welcome->transform()).AddComponent<ui::InputField>();
        auto& api = welcome->AddComponent<AuthenticateAPI>();
        api.nameInputField = field;
        engine->ResumeActivation();
        return api;
    }
    // Bodies of the name changes the server saw.
    std::vector<std::string> SentNames() const {
        std::vector<std::string> names;
        for (const auto& r : server.Requests()) {
            if (r.path != "/api/change_name") continue;
            auto body = json::Parse(r.body);
            // An unparsable body still takes a place in the list, so counts stay right and a
            // comparison with the typed name fails visibly.
            names.push_back(body.ok() ? (*body)["name"].get<std::string>() : "<unreadable>");
        }
        return names;
    }

    engine::GameObject* welcome = nullptr;
    ui::InputField* field = nullptr;
};

TEST_F(AuthenticateAPITest, SignsInWhenShownOnlyWhileNoTokenIsStored) {
    struct Case {
        const char* stored;  // null: missing
        int signIns;
    } cases[] = {{nullptr, 1}, {"", 1}, {"bearer abc", 0}, {"bearer ", 0}};
    // A missing or empty token triggers the sign-in. "bearer " with nothing after it still counts
    // as stored, so no request is sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // A sign-in in the previous case may have stored a token, which would suppress the next
        // one.
        UserPrefsManager::DeleteKey(UserPrefsManager::AUTH_TOKEN);
        if (c.stored) UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, c.stored);
        int before = server.RequestCount();
        MakeWelcomeScreen();
        ASSERT_TRUE(PumpIdle());
        EXPECT_EQ(server.RequestCount() - before, c.signIns);
        // Immediate, so two welcome screens do not exist side by side in the next case.
        engine::Engine::DestroyImmediate(welcome);
    }
}

TEST_F(AuthenticateAPITest, NameRuleTable) {
    // A stored token keeps the sign-in from running when the screen appears.
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer known");
    // A name needs at least four UTF-16 units. Three Arabic letters take six bytes but count as
    // three; an emoji counts as two, so two emoji pass while one plus "a" does not. The "a" stands
    // in a literal of its own because it would otherwise be read as part of the hex escape before
    // it.
    struct Case {
        std::string typed;
        bool sent;
    } cases[] = {
        {"abc", false},
        {"abcd", true},
        {"\xD8\xB3\xD8\xA7\xD8\xB1", false},                  // three Arabic letters
        {"\xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9", true},           // four
        {"\xF0\x9F\x9A\x97\xF0\x9F\x8F\x81", true},           // two emoji: four UTF-16 units
        {"\xF0\x9F\x9A\x97" "a", false},                      // three units
        {"  ab  ", true},                                     // sent as typed, blanks included
    };
    auto& api = MakeWelcomeScreen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetText(c.typed);
        // The server's list grows over the whole table, so each case is judged by the difference.
        int before = static_cast<int>(SentNames().size());
        api.ChangeName();
        ASSERT_TRUE(PumpIdle());
        auto names = SentNames();
        // Stops the test on a mismatch, so back() below is not called on an empty list.
        ASSERT_EQ(static_cast<int>(names.size()) - before, c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(names.back(), c.typed);
        }
    }
}

TEST_F(AuthenticateAPITest, AnEmptyNameBecomesAGeneratedPlayerName) {
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer known");
    auto& api = MakeWelcomeScreen();
    const std::regex pattern("PLAYER_(0|[1-9][0-9]{0,4})");
    // The field is left empty, so each call generates a name; several samples are taken because
    // the number varies.
    for (int i = 0; i < 5; ++i) {
        api.ChangeName();
        ASSERT_TRUE(PumpIdle());
    }
    auto names = SentNames();
    ASSERT_EQ(names.size(), 5u);
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(n, m, pattern));
        // The pattern rules out leading zeros but would let 99999 through, so the upper limit is
        // checked separately.
        EXPECT_LE(std::stoi(m[1]), 99998);
    }
}

TEST_F(AuthenticateAPITest, TheNameChangeRunsOnTheHostAndOutlivesTheWelcomeScreen) {
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer known");
    // The last argument holds the reply back until Release(), which leaves time to hide the screen
    // while the request is under way.
    server.SetReply("/api/change_name", Reply{200, "renamed", true});
    auto& menu = engine::GameObject::Create("MainMenu").AddComponent<shelltest::RoutineHost>();
    AuthenticateAPI::nameChangeHost = [&menu]() -> engine::Script* { return &menu; };
    auto& api = MakeWelcomeScreen();
    field->SetText("Driver");
    api.ChangeName();
    // Waits for the request to arrive, so that hiding happens after sending and before the reply.
    ASSERT_TRUE(PumpUntil([&] { return SentNames().size() == 1; }));
    welcome->SetActive(false);  // the menu hides the welcome screen
    server.Release();
    ASSERT_TRUE(PumpIdle());
    // The success line can appear because the routine lives on the menu object, which stays
    // active.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Change Name Success: renamed")) << log.Dump();
}

TEST_F(AuthenticateAPITest, WithoutAHostTheNameChangeRunsOnTheWelcomeScreen) {
    UserPrefsManager::SetString(UserPrefsManager::AUTH_TOKEN, "bearer known");
    server.SetReply("/api/change_name", Reply{200, "renamed"});
    // No host is set here, so the screen must stay active until the reply has been handled.
    auto& api = MakeWelcomeScreen();
    field->SetText("Driver");
    api.ChangeName();
    ASSERT_TRUE(PumpIdle());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Change Name Success: renamed")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, R"({"name":"Driver"})"));
}

} // namespace
