/*
 * Drives the rating panel with clicks addressed by object path and checks the stars, face, label
 * and submit button, then where a submission leads: to the problem form or to a store page. The
 * fixture builds the problem form first, because the panel is wired to it, and leaves the panel
 * active for each test. Within a test the same panel is used throughout, so a step starts from the
 * rating that the one before it left.
 */
#include "shell/RateGamePanelController.h"

#include "game/FeedbackPanels.h"
#include "platform/text/Shaping.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDriver.h"
#include "shell/SendProblemPanel.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/ShellTest.h"

#include <string>

namespace {

using Orvanta::RateGamePanelController;
using ui::UiDriver;

class RateGamePanelTest : public shell_tests::ShellTest {
protected:
    RateGamePanelTest() {
        shell_tests::AddAnalytics();
        auto& root = engine::GameObject::Create("Canvas");
        root.AddComponent<ui::Canvas>();
        problem = &game::BuildSendProblemPanel(root).gameObject();
        panel = &game::BuildRateGamePanel(root, *problem);
        panel->gameObject().SetActive(true);
        Frames(1);
    }
    // Compares each star's sprite with the filled one and writes '*' or '.', so a rating of 3 out
    // of 5 reads "***..".
    std::string Stars() const {
        std::string drawn;
        for (const auto& star : panel->_starsRateButtonImages) drawn += star->sprite() == panel->_filledStarSprite ? '*' : '.';
        return drawn;
    }
    std::string Label() const { return UiDriver::TextOf("Canvas/RateGamePanel/Submit"); }
    std::vector<services::AnalyticsEvent> Events() const { return services::CloudClient::Default().events(); }

    engine::GameObject* problem = nullptr;
    RateGamePanelController* panel = nullptr;
};

TEST_F(RateGamePanelTest, StarsFaceAndLabelFollowTheTaps) {
    struct Step {
        int tap;  // 0: none (as opened)
        const char* stars;
        const char* label;
        bool submitUsable;
        const char* face;
    };
    // The order matters: the second tap on star 3 hits the current rating and clears it to none,
    // which also disables the submit button. The label changes between 3 and 4 stars.
    const Step steps[] = {
        {0, "*****", RateGamePanelController::kRateGameLabel, true, "Rate/Emoji 5"},
        {3, "***..", RateGamePanelController::kSendProblemLabel, true, "Rate/Emoji 3"},
        {3, ".....", RateGamePanelController::kSendProblemLabel, false, "Rate/Emoji 0"},
        {4, "****.", RateGamePanelController::kRateGameLabel, true, "Rate/Emoji 4"},
        {1, "*....", RateGamePanelController::kSendProblemLabel, true, "Rate/Emoji 1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tap);
        if (step.tap) {
            EXPECT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Stars/Star " + std::to_string(step.tap)));
        }
        EXPECT_EQ(Stars(), step.stars);
        // The label holds shaped text, so the raw constant has to go through the same shaping
        // before the two can match.
        EXPECT_EQ(Label(), text::Shape(step.label));
        EXPECT_EQ(panel->_submitButton->interactable(), step.submitUsable);
        EXPECT_EQ(panel->_emojiImage->sprite(), step.face);
    }
}

TEST_F(RateGamePanelTest, FewStarsLeadToTheProblemFormAndManyToTheStore) {
    ASSERT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Stars/Star 3"));
    ASSERT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Submit"));
    EXPECT_TRUE(log.Contains("Feedback submitted with 3 stars."));
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_TRUE(problem->activeSelf());
    EXPECT_TRUE(device::Application::openedUrls().empty());

    // The low rating closed the panel, so it must be active again before its stars can be clicked.
    // The high rating leaves it open, which lets the Android step below submit without reopening
    // it.
    panel->gameObject().SetActive(true);
    ASSERT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Stars/Star 4"));
    ASSERT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Submit"));
    EXPECT_TRUE(panel->gameObject().activeSelf());
    ASSERT_EQ(device::Application::openedUrls().size(), 1u);
    EXPECT_EQ(device::Application::openedUrls()[0],
              "itms-apps://store.ios.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1600000000"
              "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software");

    // The store page is picked at the time of the submission. The rating of 4 still stands, so no
    // new tap is needed.
    device::Application::SetPlatform(device::RuntimePlatform::Android);
    ASSERT_TRUE(UiDriver::Click("Canvas/RateGamePanel/Submit"));
    EXPECT_EQ(device::Application::openedUrls().back(), Orvanta::SharedCanvas::kAndroidStorePage);

    // One event is expected for each submission, in order: 3, then 4 on the first platform, then 4
    // on Android. Filtering by both names leaves out other events.
    std::vector<std::string> rates;
    for (const auto& e : Events())
        if (e.name == "RateDialog" && e.parameterName == "Rate") rates.push_back(e.parameterValue);
    EXPECT_EQ(rates, (std::vector<std::string>{"3", "4", "4"}));
}

} // namespace
