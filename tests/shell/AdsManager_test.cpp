#include "shell/AdsManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "shell/FirebaseManager.h"
#include "shell/SharedCanvas.h"
#include "tests/shell/ShellTest.h"

#include <optional>
#include <vector>

namespace {

using Orvanta::AdsManager;
using services::RewardedOutcome;

class AdsManagerTest : public shell_tests::ShellTest {
protected:
    // Start-up reports through this object, and without it initialization ends as failed, so it
    // must exist before any ads manager starts.
    AdsManagerTest() { engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>(); }
    services::AdsClient& ads() { return services::AdsClient::Default(); }
    services::CloudClient& analytics() { return services::CloudClient::Default(); }
    int EventsNamed(const std::string& name) {
        int n = 0;
        for (const auto& e : analytics().events())
            if (e.name == name) ++n;
        return n;
    }
};

TEST_F(AdsManagerTest, StartsTheClientTwoSecondsAfterItStarts) {
    auto& manager = engine::GameObject::Create("AdsManager").AddComponent<AdsManager>();
    Seconds(1.95f);
    EXPECT_EQ(ads().initializeCalls(), 0);
    // Steps frame by frame to stop right at the frame that starts the client, without relying on
    // how the frame times add up to two seconds. At most ten frames are tried, so a start that
    // never comes still ends the loop.
    for (int i = 0; i < 10 && ads().initializeCalls() == 0; ++i) Frames(1);
    EXPECT_EQ(ads().initializeCalls(), 1);
    EXPECT_LE(engine::Time::time(), 2.1f);
    EXPECT_FALSE(manager.IsInitialized());  // the client answers in a later frame
    Frames(1);
    EXPECT_TRUE(manager.IsInitialized());
    ASSERT_EQ(EventsNamed("AdNetwork"), 1);
    EXPECT_EQ(analytics().events().back().parameterName, "Status");
    EXPECT_EQ(analytics().events().back().parameterValue, "Initialized");
}

TEST_F(AdsManagerTest, WithoutTheAnalyticsFacadeTheReportFailsAndClearsTheFlag) {
    // Only the report can fail here, since the client still answers. The flag must end up false
    // all the same.
    engine::Engine::DestroyImmediate(&Orvanta::FirebaseManager::Instance->gameObject());
    auto& manager = engine::GameObject::Create("AdsManager").AddComponent<AdsManager>();
    Seconds(2.2f);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AdNetwork initialization failed: ")) << log.Dump();
}

TEST_F(AdsManagerTest, ClientThatNeverAnswersLeavesTheFacadeUninitialisedButUsable) {
    ads().SetInitializeCompletes(false);
    auto& manager = engine::GameObject::Create("AdsManager").AddComponent<AdsManager>();
    // Before the start-up, requests go straight to the client.
    manager.ShowInterstitial();
    manager.ShowBanner(services::AdPosition::Top);
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_TRUE(ads().bannerVisible());
    Seconds(3.0f);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(EventsNamed("AdNetwork"), 0);
}

// One row of the rewarded table. An empty calls list means that the callback must not run at all,
// which differs from running with false.
struct RewardedCase {
    const char* label;
    bool ready;
    RewardedOutcome outcome;
    bool withCallback;
    std::vector<bool> calls;  // what the callback receives, in order
    int rewardedEvents;
};

TEST_F(AdsManagerTest, RewardedVideoOutcomes) {
    const RewardedCase cases[] = {
        {"watched", true, RewardedOutcome::Watched, true, {true}, 0},
        {"skipped", true, RewardedOutcome::Skipped, true, {false}, 0},
        {"client never answers", true, RewardedOutcome::Never, true, {}, 0},
        {"no callback", true, RewardedOutcome::Watched, false, {}, 0},
        {"none ready", false, RewardedOutcome::Watched, true, {}, 1},
    };
    auto& manager = AdsManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset comes before the row's settings, so that counts start at zero and no setting of
        // the previous row remains.
        ads().Reset();
        analytics().Reset();
        ads().SetRewardedReady(c.ready);
        ads().SetRewardedOutcome(c.outcome);
        std::vector<bool> calls;
        std::function<void(bool)> callback;
        // Without this assignment the std::function stays empty. Invoking it would throw, so the
        // facade has to check it before reporting a watched video.
        if (c.withCallback) callback = [&calls](bool rewarded) { calls.push_back(rewarded); };
        manager.ShowRewardedVideo(callback, "Unlock car 3");
        Frames(5);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ads().rewardedShown(), c.ready ? 1 : 0);
        ASSERT_EQ(EventsNamed("RewardedAd"), c.rewardedEvents);
        if (c.rewardedEvents) {
            EXPECT_EQ(analytics().events().back().parameterName, "RequestSource");
            // Spaces in the request source become underscores: "Unlock car 3" is sent as
            // "Unlock_car_3".
            EXPECT_EQ(analytics().events().back().parameterValue, "Unlock_car_3");
        }
    }
}

TEST_F(AdsManagerTest, BannerStaysHiddenWhileThePushImageDialogIsOpen) {
    auto& canvas = engine::GameObject::Create("SharedCanvas").AddComponent<Orvanta::SharedCanvas>();
    auto& manager = AdsManager::Instance();
    canvas.SetIsPushToImageOpened(true);
    manager.ShowBanner(services::AdPosition::Top);
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_EQ(ads().bannerShows(), 0);
    // A refused show still sends one hide to the client, so a banner that was already up would go
    // away too.
    EXPECT_EQ(ads().bannerHides(), 1);

    canvas.SetIsPushToImageOpened(false);
    // The banner is asked for again once the dialog is closed; the test does not expect the
    // refused request to be remembered.
    manager.ShowBanner(services::AdPosition::Top);
    EXPECT_TRUE(ads().bannerVisible());
    EXPECT_EQ(ads().bannerPosition(), services::AdPosition::Top);
    manager.DisableAds();
    EXPECT_FALSE(ads().bannerVisible());
}

TEST_F(AdsManagerTest, WithoutAnOverlayCanvasTheBannerIsShown) {
    AdsManager::Instance().ShowBanner(services::AdPosition::Bottom);
    EXPECT_TRUE(ads().bannerVisible());
    EXPECT_EQ(ads().bannerPosition(), services::AdPosition::Bottom);
}

TEST_F(AdsManagerTest, TheRewardArrivesOnceInALaterFrameNeverDuringTheCall) {
    // Callers change their own state right after asking; the outcome must not overtake that.
    ads().SetRewardedReady(true);
    ads().SetRewardedOutcome(RewardedOutcome::Watched);
    std::vector<bool> calls;
    bool askedFirst = false;
    AdsManager::Instance().ShowRewardedVideo([&](bool rewarded) {
        // Fails if the callback runs inside ShowRewardedVideo, because the flag is set only after
        // that call returns.
        EXPECT_TRUE(askedFirst);
        calls.push_back(rewarded);
    }, "Unlock map");
    askedFirst = true;
    EXPECT_TRUE(calls.empty());
    // Runs well past the first answer, so a second call of the callback would show up as an extra
    // element.
    Frames(60);
    EXPECT_EQ(calls, std::vector<bool>{true});
}

} // namespace
