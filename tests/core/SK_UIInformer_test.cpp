/*
 * Checks a message banner that writes the text given to Info into its label, fires an animator
 * trigger and clears the label two seconds later. One banner at a time holds the static Instance,
 * through which the tests reach it. Load switches between the registered scenes to show which
 * banner survives, and Shown reads the label back by its object path.
 */
#include "core/SK_UIInformer.h"

#include "core/SK_HudBuilder.h"
#include "core/SK_UIAnimator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/text/Shaping.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SK_UIInformerTest : public testing_support::EngineTest {
protected:
    SK_UIInformerTest() {
        // Scene 0 holds the first banner; the main menu (1) brings another one each time it loads.
        engine->RegisterScene(0, "FirstScene", [](engine::Scene&) { core::BuildMessageBanner(); });
        engine->RegisterScene(1, "Main Menu", [](engine::Scene&) { core::BuildMessageBanner(); });
        // Builds no banner, so text found after loading this scene belongs to one carried over
        // from an earlier scene.
        engine->RegisterScene(2, "GameScene", [](engine::Scene&) {});
    }
    // Instance is static; clearing it leaves the role free for the first banner of the next test.
    ~SK_UIInformerTest() override { SK_UIInformer::Instance.Reset(); }

    void Load(int buildIndex) {
        engine->LoadScene(buildIndex);
        Frames(2); // built, then started
    }
    static std::string Shown() { return ui::UiDriver::TextOf("SK_UIInformer/InfoText"); }
};

TEST_F(SK_UIInformerTest, AMessageStaysTwoSecondsAndFiresTheTrigger) {
    Load(0);
    ASSERT_TRUE(SK_UIInformer::Instance);
    SK_UIInformer::Instance->Info("FAILED TO JOIN THE ROOM");
    EXPECT_EQ(Shown(), "FAILED TO JOIN THE ROOM");
    EXPECT_EQ(SK_UIInformer::Instance->animator->TriggerCount("Info"), 1);
    Seconds(1.9f);
    EXPECT_EQ(Shown(), "FAILED TO JOIN THE ROOM");
    Seconds(0.2f);
    EXPECT_EQ(Shown(), "");
}

TEST_F(SK_UIInformerTest, ANewerMessageIsNotClearedByAnOlderOnesTimer) {
    struct Case {
        float gap; // seconds between the two messages
    } cases[] = {{0.0f}, {1.0f}, {1.9f}, {2.5f}};
    Load(0);
    // With a gap of 1.0 the first message's two seconds end 1.0 s into the second's, and with 1.9
    // only 0.1 s into it, both inside the 1.9 s wait. At 0 the two calls share a frame, and at 2.5
    // the first has already been cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        SK_UIInformer::Instance->Info("first");
        if (c.gap > 0.0f) Seconds(c.gap);
        SK_UIInformer::Instance->Info("second");
        Seconds(1.9f);
        EXPECT_EQ(Shown(), "second") << "cleared before its own 2 seconds";
        Seconds(0.2f);
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(SK_UIInformerTest, TheFirstBannerKeepsItsRoleAcrossSceneLoads) {
    Load(0);
    SK_UIInformer* first = SK_UIInformer::Instance.Get();
    ASSERT_NE(first, nullptr);
    // The menu scene builds a banner on every load, so the second pass checks that the survivor
    // still holds its role after having turned one rival away.
    for (int load = 0; load < 2; ++load) {
        Load(1);
        EXPECT_EQ(SK_UIInformer::Instance.Get(), first);
        EXPECT_EQ(engine::Engine::FindAll<SK_UIInformer>().size(), 1u) << "the menu's own banner removed itself";
    }
    // A message shown before a scene change is cleared on time after it.
    first->Info("MASTER HAS BEEN CHANGED TO Sam");
    Seconds(1.0f);
    Load(2);
    EXPECT_EQ(Shown(), "MASTER HAS BEEN CHANGED TO Sam");
    Seconds(1.0f);
    // 1.0 s, the two frames of Load and another 1.0 s come to just over two seconds, so the
    // countdown must have kept running through the scene change.
    EXPECT_EQ(Shown(), "");
}

TEST_F(SK_UIInformerTest, ArabicIsShapedForTheLabelAndLatinShowsAsGiven) {
    Load(0);
    const std::string arabic = "غادر سامي الغرفة";
    SK_UIInformer::Instance->Info(arabic);
    EXPECT_EQ(Shown(), text::Shape(arabic));
    // The expected text comes from the same text::Shape, so this line guards the one above: if
    // Shape returned its input, unshaped text would pass there.
    EXPECT_NE(Shown(), arabic);
    SK_UIInformer::Instance->Info("NO ANY ACTIVE ROOMS FOR MATCHMAKING\nCREATING A NEW ROOM");
    EXPECT_EQ(Shown(), "NO ANY ACTIVE ROOMS FOR MATCHMAKING\nCREATING A NEW ROOM");
}

TEST_F(SK_UIInformerTest, ABannerMissingItsLabelOrItsAnimatorDoesTheOtherStep) {
    // Only an animator: the trigger still fires.
    auto& silent = engine::GameObject::Create("Silent");
    auto& animator = silent.AddComponent<SK_UIAnimator>();
    auto& onlyAnimator = silent.AddComponent<SK_UIInformer>();
    onlyAnimator.animator = &animator;
    Frames(1);
    ASSERT_EQ(SK_UIInformer::Instance.Get(), &onlyAnimator);
    onlyAnimator.Info("hello");
    EXPECT_EQ(animator.TriggerCount("Info"), 1);
    EXPECT_FALSE(onlyAnimator.infoText);

    // Only a label (its own object's): shown, then cleared after 2 seconds.
    engine::Engine::Destroy(&silent);
    // The first banner must be gone before the next is added, or the newcomer would find the role
    // taken and remove itself. Destroy is deferred, and this frame lets it finish.
    Frames(1);
    auto& plain = engine::GameObject::Create("Plain");
    auto& label = plain.AddComponent<ui::Text>("");
    // infoText is not assigned here; the text can reach the label only if the banner finds the
    // Text on its own object.
    auto& onlyLabel = plain.AddComponent<SK_UIInformer>();
    Frames(1);
    ASSERT_EQ(SK_UIInformer::Instance.Get(), &onlyLabel);
    onlyLabel.Info("shown");
    EXPECT_EQ(label.text(), "shown");
    Seconds(2.1f);
    EXPECT_EQ(label.text(), "");
}

TEST_F(SK_UIInformerTest, ABannerInsideAScreenIsNotKeptWithIt) {
    // Scene 2 is loaded before the screen is created, so the screen belongs to it and goes when
    // Load(2) replaces the scene, taking its child banner along.
    engine->LoadScene(2);
    Frames(1);
    auto& screen = engine::GameObject::Create("Menu");
    engine::GameObject::Create("Banner", &screen.transform()).AddComponent<SK_UIInformer>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a root object"));
    Load(2);
    EXPECT_FALSE(SK_UIInformer::Instance);
    EXPECT_EQ(engine::Engine::FindObject("Menu"), nullptr);
}

} // namespace
