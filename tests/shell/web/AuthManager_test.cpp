/*
 * Checks that creating an AuthManager sends the device identifier to the test server once and
 * stores the returned token behind a "bearer " prefix. The tests pump the engine until the work
 * settles, then read the preferences, the recorded requests and the log.
 */
#include "shell/AuthManager.h"

#include "platform/app/SystemInfo.h"
#include "platform/engine/GameObject.h"
#include "shell/UserPrefsManager.h"
#include "tests/shell/web/WebTestFixture.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::AuthManager;
using Orvanta::UserPrefsManager;
using shelltest::Reply;

class AuthManagerTest : public shelltest::WebTest {
protected:
    AuthManagerTest() {
        device::SystemInfo::SetDeviceUniqueIdentifier("device-77");
        server.SetReply("/api/authenticate", Reply{200, R"({"results":"tok-am-1"})"});
    }
};

TEST_F(AuthManagerTest, SignsInOnceWhenItStartsAndSurvivesSceneLoads) {
    auto& manager = engine::GameObject::Create("AuthManager").AddComponent<AuthManager>();
    EXPECT_EQ(AuthManager::Instance(), &manager);
    // Survival is judged by where the object sits: in the kept scene, apart from the scenes that
    // get loaded.
    EXPECT_EQ(&manager.gameObject().scene(), &engine->KeptScene());
    ASSERT_TRUE(PumpUntil([] { return UserPrefsManager::HasKey(UserPrefsManager::AUTH_TOKEN); }));
    EXPECT_EQ(UserPrefsManager::GetString(UserPrefsManager::AUTH_TOKEN), "bearer tok-am-1");
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].body, R"({"udid":"device-77"})");
    // The token must reach the preferences but not the log.
    EXPECT_FALSE(LogHasSecret("tok-am-1"));
}

TEST_F(AuthManagerTest, ACopyFromAReloadedFirstSceneRemovesItselfWithoutSigningIn) {
    auto& first = engine::GameObject::Create("AuthManager").AddComponent<AuthManager>();
    // Lets the first sign-in finish, so the single request counted at the end belongs to it and
    // the copy added none.
    ASSERT_TRUE(PumpIdle());
    engine::GameObject::Create("AuthManager (copy)").AddComponent<AuthManager>();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(AuthManager::Instance(), &first);
    EXPECT_EQ(engine::Engine::FindObject("AuthManager (copy)"), nullptr);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(AuthManagerTest, ADeviceWithoutIdentifierSendsNothing) {
    // Overrides the identifier set by the fixture; the failure must be logged before any request
    // goes out.
    device::SystemInfo::SetDeviceUniqueIdentifier(std::nullopt);
    engine::GameObject::Create("AuthManager").AddComponent<AuthManager>();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Authentication Failed: "));
}

} // namespace
