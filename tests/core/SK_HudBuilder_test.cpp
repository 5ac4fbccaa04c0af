/*
 * Drives a built HUD as a player would and checks that its buttons end in the gameplay manager.
 * Tests bring a panel up by raising the manager's static events or by activating it, click a
 * button by its object path, then read manager state, log lines or counters placed in the
 * manager's seams. A click on a hidden button fails, so the panel has to be showing first. Where a
 * test destroys the manager or reloads the scene, it steps a frame before it looks again.
 */
#include "core/SK_HudBuilder.h"

#include "core/SK_UIAnimator.h"
#include "core/SK_UIInformer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDriver.h"
#include "tests/core/HudTestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using core_testing::HudTest;
using ui::UiDriver;

// Reports success from inside the routine, with no wait in between. The co_return makes this a
// coroutine, which is how it can return an engine::Routine.
engine::Routine UploadSucceeds(int /*points*/, std::function<void(bool)> onDone) {
    onDone(true);
    co_return;
}

class SK_HudBuilderTest : public HudTest {
protected:
    // The seam is static, so it is replaced before the test body runs and an upload made through
    // it gets the stub's answer.
    SK_HudBuilderTest() { SK_GameplayManager::seams.uploadPoints = UploadSucceeds; }
    // Paths are relative to the canvas: "GamePlayPanel/PauseButton" is looked up as "HUD
    // Canvas/GamePlayPanel/PauseButton".
    static bool Click(const std::string& path) { return UiDriver::Click("HUD Canvas/" + path); }
};

TEST_F(SK_HudBuilderTest, EveryElementOfTheHudIsBuiltAndWired) {
    engine::GameObject& canvas = hud->gameObject();
    EXPECT_NE(canvas.GetComponent<ui::Canvas>(), nullptr);
    // The null test comes first, so a missing element fails an expectation instead of being
    // dereferenced.
    auto inside = [&](engine::GameObject* object) { return object && object->transform().IsChildOf(canvas.transform()); };
    for (const auto* panel : {&hud->gamePlayPanel, &hud->gameOverPanel, &hud->optionsPanel, &hud->currentPointsPanel,
                              &hud->totalPointsPanel, &hud->multiplayerPanel})
        EXPECT_TRUE(inside(panel->Get()));
    for (const auto* label : {&hud->currentPoints, &hud->currentCoins, &hud->currentMP, &hud->countDown})
        EXPECT_TRUE(*label && inside(&(*label)->gameObject()));
    for (const auto* labels : {&hud->totalPointsText, &hud->totalAwardText, &hud->totalDriftDistanceText}) {
        // An empty list would let the loop below pass without checking a single label.
        ASSERT_FALSE(labels->empty());
        for (const auto& label : *labels) EXPECT_TRUE(label && inside(&label->gameObject()));
    }
    EXPECT_EQ(hud->totalPointsText.size(), 2u) << "the pop-up and the end of race";
    ASSERT_TRUE(hud->comboSlider);
    EXPECT_FLOAT_EQ(hud->comboSlider->minValue(), 0.0f);
    EXPECT_FLOAT_EQ(hud->comboSlider->maxValue(), 1.0f);
    EXPECT_NE(hud->totalPointsPanel->GetComponent<SK_UIAnimator>(), nullptr);
    EXPECT_TRUE(inside(&hud->networkPlayerScoreContent->gameObject()));
    EXPECT_TRUE(inside(&hud->networkPlayerEndScoreContent->gameObject()));
    EXPECT_EQ(hud->networkPlayerScorePrefab, core::kNetworkPlayerScoreTemplate);
    EXPECT_EQ(hud->networkPlayerEndScorePrefab, core::kNetworkPlayerEndScoreTemplate);
    // Fatal on failure, because both buttons are dereferenced at the end of this test.
    ASSERT_TRUE(hud->_enterVehicleButton && hud->_exitVehicleButton);

    // Before the race: only the (empty) canvas is up.
    for (const auto* hidden : {&hud->gamePlayPanel, &hud->gameOverPanel, &hud->optionsPanel, &hud->currentPointsPanel,
                               &hud->totalPointsPanel})
        EXPECT_FALSE((*hidden)->activeSelf()) << (*hidden)->name();
    // These are switched off in their own right, not just hidden by their panel, so opening the
    // game play panel does not reveal them.
    EXPECT_FALSE(hud->_enterVehicleButton->gameObject().activeSelf());
    EXPECT_FALSE(hud->_exitVehicleButton->gameObject().activeSelf());
}

TEST_F(SK_HudBuilderTest, BuildsUnderTheGivenParent) {
    auto& parent = engine::GameObject::Create("Scene UI");
    // The fixture's HUD exists as well, so the new canvas is checked through the returned
    // reference and not looked up by path.
    engine::GameObject& canvas = core::BuildGameplayHud(&parent.transform());
    EXPECT_EQ(canvas.transform().parent(), &parent.transform());
    EXPECT_EQ(canvas.name(), "HUD Canvas");
}

TEST_F(SK_HudBuilderTest, PauseAndResumeButtonsToggleTheOptionsPanelThroughTheManager) {
    // The pause button sits on the game play panel, which the start of the race brings up.
    SK_GameplayManager::OnRaceStarted.Raise();
    ASSERT_TRUE(Click("GamePlayPanel/PauseButton")) << log.Dump();
    EXPECT_TRUE(manager->paused);
    EXPECT_TRUE(hud->optionsPanel->activeInHierarchy());
    EXPECT_TRUE(log.Contains("Paused"));
    // This click can land only because the pause above opened the options panel.
    ASSERT_TRUE(Click("OptionsPanel/ResumeButton")) << log.Dump();
    EXPECT_FALSE(manager->paused);
    EXPECT_FALSE(hud->optionsPanel->activeInHierarchy());
    EXPECT_TRUE(log.Contains("Resumed"));
}

TEST_F(SK_HudBuilderTest, RestartButtonsReloadTheScene) {
    // Each button sits on another panel, so each case carries its own way of getting the HUD
    // ready.
    struct Case {
        const char* button;
        std::function<void()> show;
    } cases[] = {
        {"OptionsPanel/RestartButton", [] { SK_GameplayManager::OnRacePaused.Raise(true); }},
        {"GameOverPanel/RestartButton", [] { SK_GameplayManager::OnRaceStarted.Raise(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        c.show();
        if (std::string(c.button).starts_with("GameOver")) hud->gameOverPanel->SetActive(true);
        // Taken before the click, since the old HUD must not be read once the scene has been
        // reloaded.
        const int before = hud->GetInstanceID();
        log.Clear();
        ASSERT_TRUE(Click(c.button)) << log.Dump();
        EXPECT_TRUE(log.Contains("Restarting"));
        // The click asks for the reload, and the new scene's objects are looked up after this
        // frame.
        Frames(1);
        ASSERT_NE(SK_UICanvasManager::Instance(), nullptr);
        EXPECT_NE(SK_UICanvasManager::Instance()->GetInstanceID(), before) << "the scene was loaded again";
        // The fixture's pointers still refer to the old scene. The second case reads `hud` again,
        // so both are refreshed here.
        hud = SK_UICanvasManager::Instance();
        manager = SK_GameplayManager::Instance();
    }
}

TEST_F(SK_HudBuilderTest, QuitButtonsQuitThroughTheManager) {
    manager->offlineMode = true;
    for (const char* button : {"OptionsPanel/QuitButton", "GameOverPanel/QuitButton"}) {
        SCOPED_TRACE(button);
        // Both panels are opened on each turn, so either button can be clicked whatever the
        // previous quit did to them.
        hud->optionsPanel->SetActive(true);
        hud->gameOverPanel->SetActive(true);
        // Without this the second turn would count two "Quitting" lines instead of one.
        log.Clear();
        ASSERT_TRUE(Click(button)) << log.Dump();
        EXPECT_EQ(log.Count("Quitting"), 1);
    }
}

TEST_F(SK_HudBuilderTest, VehicleButtonsEnterAndLeaveTheCarThroughTheManager) {
    int entered = 0, left = 0;
    // Both lambdas refer to local counters, so the seams must not be called after this test body
    // returns.
    SK_GameplayManager::seams.enterVehicle = [&](SK_GameplayManager&) { ++entered; };
    SK_GameplayManager::seams.exitVehicle = [&](SK_GameplayManager&) { ++left; };
    SK_GameplayManager::OnRaceStarted.Raise();
    EXPECT_FALSE(Click("GamePlayPanel/EnterVehicleButton")) << "hidden until the manager shows it";
    hud->_enterVehicleButton->gameObject().SetActive(true);
    hud->_exitVehicleButton->gameObject().SetActive(true);
    ASSERT_TRUE(Click("GamePlayPanel/EnterVehicleButton"));
    ASSERT_TRUE(Click("GamePlayPanel/ExitVehicleButton"));
    // A second exit click makes the totals differ: swapped wiring would give 2 entered and 1 left.
    ASSERT_TRUE(Click("GamePlayPanel/ExitVehicleButton"));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 2);
}

TEST_F(SK_HudBuilderTest, AButtonOfAHudWithoutAManagerOnlyWarns) {
    engine::Engine::Destroy(&manager->gameObject());
    // After this frame `manager` no longer points to a live object and must not be used.
    Frames(1);
    hud->optionsPanel->SetActive(true);
    ASSERT_TRUE(Click("OptionsPanel/RestartButton"));
    ASSERT_TRUE(Click("OptionsPanel/ResumeButton"));
    // One warning for each of the two clicks, which still count as landed.
    EXPECT_EQ(log.Count("the scene has no gameplay manager"), 2);
}

TEST_F(SK_HudBuilderTest, TheBannerIsARootCanvasWithItsLabelAndAnimator) {
    engine::GameObject& banner = core::BuildMessageBanner();
    Frames(1);
    EXPECT_EQ(banner.transform().parent(), nullptr);
    EXPECT_NE(banner.GetComponent<ui::Canvas>(), nullptr);
    // Fatal on failure, because Instance is dereferenced on the next line.
    ASSERT_EQ(SK_UIInformer::Instance.Get(), banner.GetComponent<SK_UIInformer>());
    SK_UIInformer::Instance->Info("YOU ARE THE MASTER NOW");
    EXPECT_EQ(UiDriver::TextOf("SK_UIInformer/InfoText"), "YOU ARE THE MASTER NOW");
    EXPECT_EQ(banner.GetComponent<SK_UIAnimator>()->TriggerCount("Info"), 1);
    // Instance is static, so it is cleared to keep this banner from carrying over into another
    // test.
    SK_UIInformer::Instance.Reset();
}

} // namespace
