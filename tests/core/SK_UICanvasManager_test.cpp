/*
 * Checks the race HUD from its text formats up to a race run by the real manager. Most tests raise
 * the static events of the gameplay and player managers by hand, run some frames, and read labels
 * and panels back by their path in the scene. Events open and close panels and name the local car;
 * from then on the HUD copies that car's values and the manager's timer into its labels every
 * frame. Further tests cover score lines for network players, broken templates, disabling the HUD
 * and reloading the scene.
 */
#include "core/SK_UICanvasManager.h"

#include "core/SK_UIAnimator.h"
#include "core/SK_UIMessageReceiver.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/UiDriver.h"
#include "shell/OptionsScreens.h"
#include "tests/core/HudTestScene.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

namespace {

using core_testing::HudTest;
using ui::UiDriver;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Paths are given relative to the HUD canvas, which is added here.
std::string Text(const char* path) { return UiDriver::TextOf(std::string("HUD Canvas/") + path); }
// A panel counts as shown only if its parents are active too; an unset reference counts as hidden.
bool Shown(const engine::Ref<engine::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// The format is minutes, seconds and hundredths: 75.5 is 1 minute, 15 seconds and 50 hundredths.
// Hundredths are cut off, not rounded, so 59.999 stays at 99 and does not spill into the next
// minute. There is no hours part, so 6000 s shows 100 minutes. -1 gives an empty text, NaN gives
// zeros, and infinity stops at the largest int for the minutes.
TEST(SK_UICanvasManagerFormats, Timer) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {
        {-1.0f, ""},          {0.0f, "00:00:00"},          {0.07f, "00:00:07"},
        {59.999f, "00:59:99"}, {75.5f, "01:15:50"},         {3725.25f, "62:05:25"},
        {6000.0f, "100:00:00"}, {-0.999f, "00:00:-99"},      {kNaN, "00:00:00"},
        {kInf, "2147483647:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds);
        EXPECT_EQ(SK_UICanvasManager::TimerText(c.seconds), c.shown);
    }
}

// The fill is the drift time divided by the settings' drift time, held between 0 and 1: 2.5 of 1
// gives 1. A zero setting gives 0 for no drift and 1 for any positive one, and NaN on either side
// gives 0, so the slider never receives a value it cannot draw.
TEST(SK_UICanvasManagerFormats, ComboFillStaysInTheBarEvenWithBadSettings) {
    struct Case {
        float driftTime, settingsDriftTime, fill;
    } cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, {2.5f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 1.0f}, {kNaN, 1.0f, 0.0f},  {0.5f, kNaN, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driftTime << " of " << c.settingsDriftTime);
        EXPECT_FLOAT_EQ(SK_UICanvasManager::ComboFill(c.driftTime, c.settingsDriftTime), c.fill);
    }
}

class SK_UICanvasManagerTest : public HudTest {};

TEST_F(SK_UICanvasManagerTest, DrawsNothingUntilTheLocalCarIsAnnounced) {
    // The timer already has a visible value, so the empty clock below is due to the missing car
    // and not to a missing time.
    manager->currentTimer = 12.0f;
    Frames(2);
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), "");
    EXPECT_EQ(Text("GamePlayPanel/CurrentCoins"), "0");
    EXPECT_FALSE(Shown(hud->gamePlayPanel)) << "hidden until the race starts";

    SK_GameplayManager::OnRaceStarted.Raise();
    EXPECT_TRUE(Shown(hud->gamePlayPanel));
    EXPECT_FALSE(Shown(hud->gameOverPanel));
    auto& car = Scorer();
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    // The event alone sets the player; the labels follow on the next frame.
    EXPECT_EQ(hud->player.Get(), &car);
    Frames(1);
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), "00:12:00");
}

TEST_F(SK_UICanvasManagerTest, ShowsTheLiveDriftValuesAfterEveryFrame) {
    // The settings' drift time is 1.5 s.
    struct Case {
        // Pending coins are set to values that differ from the credited ones, so a label showing
        // the wrong field is noticed: the first row has 7 pending and must show 4.
        float pending, pendingCoins;
        int creditedCoins;
        int multiplier;
        float driftTime, timer;
        const char *points, *coins, *mp;
        float fill;
        bool accruing;
        const char* clock;
    } cases[] = {
        {0.5f, 7.0f, 4, 1, 0.0f, 0.0f, "1", "4", "1 X", 0.0f, false, "00:00:00"},
        {2.5f, 0.0f, 0, 2, 0.75f, 59.999f, "3", "0", "2 X", 0.5f, false, "00:59:99"},
        {1234.5f, 0.0f, 13, 3, 1.5f, 75.5f, "1235", "13", "3 X", 1.0f, false, "01:15:50"},
        {20000.0f, 1.0f, 2, 10, 2.0f, 3725.25f, "20000", "2", "10 X", 1.0f, true, "62:05:25"},
        {-0.5f, 0.0f, -3, 1, 1.6f, -1.0f, "-1", "-3", "1 X", 1.0f, true, ""},
        // Values no scorer should reach still show without harm.
        {kNaN, 0.0f, 2147483647, 1, kNaN, kNaN, "NaN", "2147483647", "1 X", 0.0f, false, "00:00:00"},
        {FLT_MAX, 0.0f, 0, 1, kInf, 0.0f, "340282346638528859811704183484516925440", "0", "1 X", 1.0f, true,
         "00:00:00"},
    };
    SK_GameplayManager::OnRaceStarted.Raise();
    auto& car = Scorer();
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    // The same car and HUD run through all rows, so a panel opened by one row must also close
    // again for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending << ", drift time " << c.driftTime);
        car.currentDriftPoints = c.pending;
        car.currentDriftCoins = c.pendingCoins;
        car.creditedDriftCoins = c.creditedCoins;
        car.currentMP = c.multiplier;
        car.totalDriftTime = c.driftTime;
        manager->currentTimer = c.timer;
        Frames(1);
        EXPECT_EQ(Text("GamePlayPanel/CurrentPointsPanel/CurrentPoints"), c.points);
        EXPECT_EQ(Text("GamePlayPanel/CurrentCoins"), c.coins) << "the coins credited in this race";
        EXPECT_EQ(Text("GamePlayPanel/CurrentMP"), c.mp);
        EXPECT_FLOAT_EQ(hud->comboSlider->value(), c.fill);
        EXPECT_EQ(Shown(hud->currentPointsPanel), c.accruing);
        EXPECT_EQ(Text("GamePlayPanel/CountDown"), c.clock);
    }
}

TEST_F(SK_UICanvasManagerTest, StopsDrawingWhenTheCarIsGoneAndKeepsWhatItShowed) {
    SK_GameplayManager::OnRaceStarted.Raise();
    auto& car = Scorer();
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    car.currentDriftPoints = 300.0f;
    Frames(1);
    engine::Engine::Destroy(&car.gameObject());
    // The reference to the car empties itself once the car is destroyed, and the HUD must then
    // skip drawing instead of clearing the label.
    Frames(2);
    EXPECT_FALSE(hud->player);
    EXPECT_EQ(Text("GamePlayPanel/CurrentPointsPanel/CurrentPoints"), "300");
}

TEST_F(SK_UICanvasManagerTest, PauseTogglesTheOptionsPanelWhileTheValuesKeepUpdating) {
    SK_GameplayManager::OnRaceStarted.Raise();
    auto& car = Scorer();
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    SK_GameplayManager::OnRacePaused.Raise(true);
    EXPECT_TRUE(Shown(hud->optionsPanel));
    // Changed after the pause began, so the new texts can only come from a frame drawn while
    // paused.
    car.currentDriftPoints = 410.0f;
    manager->currentTimer = 3.0f;
    Frames(1);
    EXPECT_EQ(Text("GamePlayPanel/CurrentPointsPanel/CurrentPoints"), "410");
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), "00:03:00");
    SK_GameplayManager::OnRacePaused.Raise(false);
    EXPECT_FALSE(Shown(hud->optionsPanel));
    // The low-frame-rate dialog finds this panel.
    ASSERT_TRUE(Orvanta::OptionsScreens::hudOptionsPanel);
    EXPECT_EQ(Orvanta::OptionsScreens::hudOptionsPanel(), hud->optionsPanel.Get());
}

TEST_F(SK_UICanvasManagerTest, ABankedDriftPopsUpTheCarsTotal) {
    auto& car = Scorer();
    car.totalDriftPoints = 1520.5f;
    // 1520.5 rounds to the same 1521. Were the pending 999 added, the label would show about 2520.
    car.creditedDriftPoints = 1521;
    car.currentDriftPoints = 999.0f; // still set while the event runs; not part of the total
    auto* animator = hud->totalPointsPanel->GetComponent<SK_UIAnimator>();
    ASSERT_NE(animator, nullptr);
    // The event is raised twice with the panel already open the second time, so the play count
    // must rise even when the panel's active state does not change.
    for (int drift = 1; drift <= 2; ++drift) {
        SK_PlayerManager::OnDriftScoreAchieved.Raise(car);
        EXPECT_TRUE(hud->totalPointsPanel->activeSelf());
        EXPECT_EQ(animator->playCount(), drift) << "the pop-up restarts for every drift";
        EXPECT_EQ(animator->lastPlayedState(), 0);
        for (const auto& label : hud->totalPointsText) EXPECT_EQ(label->text(), "1521");
    }
}

// Records the messages the game-over panel sends, in order.
class MessageRecorder final : public engine::Behaviour, public SK_UIMessageReceiver {
public:
    void Animate() override { journal->push_back(gameObject().name() + " Animate"); }
    void GetNumber() override { journal->push_back(gameObject().name() + " GetNumber"); }
    // Borrowed from the test, not owned. It has to be set before the first message, because both
    // handlers write through it directly.
    std::vector<std::string>* journal = nullptr;
};

TEST_F(SK_UICanvasManagerTest, TheRaceEndFillsTheTotalsAndStartsTheirAnimations) {
    std::vector<std::string> journal;
    for (const char* name : {"TotalPoints", "TotalAward"}) {
        auto* label = UiDriver::Find(std::string("HUD Canvas/GameOverPanel/") + name);
        ASSERT_NE(label, nullptr);
        label->AddComponent<MessageRecorder>().journal = &journal;
    }
    // The panel gets a recorder as well as its two labels, so the journal shows the order between
    // parent and children.
    hud->gameOverPanel->AddComponent<MessageRecorder>().journal = &journal;
    auto& car = Scorer();
    // What the profile got for the race, pending drift included.
    car.creditedDriftPoints = 1001;
    car.creditedDriftCoins = 43;
    car.totalDriftDistance = 321.5f;
    // Opens the gameplay panel first, so that finding it hidden after the finish means the finish
    // closed it.
    SK_GameplayManager::OnRaceStarted.Raise();
    SK_GameplayManager::OnRaceFinished.Raise(car);

    EXPECT_FALSE(Shown(hud->gamePlayPanel));
    EXPECT_TRUE(Shown(hud->gameOverPanel));
    EXPECT_EQ(Text("GameOverPanel/TotalPoints"), "0") << "the total counts up once it has slid in";
    // The totals are filled in over time: straight after the event the label still reads 0, and
    // one second is enough for it to reach 1001. The distance of 321.5 is rounded to 322.
    Seconds(1.0f);
    for (const auto& label : hud->totalPointsText) EXPECT_EQ(label->text(), "1001");
    EXPECT_EQ(Text("GameOverPanel/TotalAward"), "43 $");
    EXPECT_EQ(Text("GameOverPanel/TotalDriftDistance"), "322 M");
    // Two full passes are expected: Animate for the panel and both labels, then GetNumber for the
    // same three. A part that did both at once would mix the two groups.
    const std::vector<std::string> expected{
        "GameOverPanel Animate", "TotalPoints Animate", "TotalAward Animate",
        "GameOverPanel GetNumber", "TotalPoints GetNumber", "TotalAward GetNumber"};
    EXPECT_EQ(journal, expected) << "every part slides in before any counts";
}

TEST_F(SK_UICanvasManagerTest, MakesOneLiveLinePerNetworkPlayerAndKeepsADepartedPlayersLine) {
    // Several frames with an empty registry must leave the list empty.
    Frames(3);
    EXPECT_TRUE(hud->allNetworkPlayerScores.empty()) << "offline no line is made";

    auto& first = Scorer("First");
    auto& second = Scorer("Second");
    // The keys rise in the order of insertion, so the first line belongs to the first scorer.
    manager->allNetworkPlayers.emplace(1001, &first);
    manager->allNetworkPlayers.emplace(1002, &second);
    Frames(1);
    ASSERT_EQ(hud->allNetworkPlayerScores.size(), 2u);
    auto* content = hud->networkPlayerScoreContent.Get();
    ASSERT_EQ(content->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* line = content->GetChild(i)->gameObject().GetComponent<SK_UI_NetworkPlayerLine>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->player.Get(), i == 0 ? &first : &second) << "in the registry's order";
    }

    // A late joiner gets a line on the next frame; the departed keep theirs and get no second one.
    engine::Engine::Destroy(&first.gameObject());
    engine::Engine::Destroy(&second.gameObject());
    auto& late = Scorer("Late");
    manager->allNetworkPlayers.emplace(1003, &late);
    // Five frames give a repeated creation time to show. The expected 3 is the two departed
    // players' lines plus the late one's.
    Frames(5);
    EXPECT_EQ(hud->allNetworkPlayerScores.size(), 3u);
    EXPECT_EQ(content->childCount(), 3);
    EXPECT_EQ(hud->allNetworkPlayerScores.back()->player.Get(), &late);
    EXPECT_TRUE(hud->allNetworkPlayerEndScores.empty()) << "end lines only when a race ends";
}

TEST_F(SK_UICanvasManagerTest, TheRaceEndListsTheNetworkPlayers) {
    auto& local = Scorer("Local");
    auto& other = Scorer("Other");
    manager->allNetworkPlayers.emplace(7, &local);
    manager->allNetworkPlayers.emplace(9, &other);
    SK_GameplayManager::OnRaceFinished.Raise(local);
    ASSERT_EQ(hud->allNetworkPlayerEndScores.size(), 2u);
    EXPECT_EQ(hud->networkPlayerEndScoreContent->childCount(), 2);
    EXPECT_EQ(hud->allNetworkPlayerEndScores[1]->player.Get(), &other);
    // A second finish event must not list the players again, so the count stays at 2.
    SK_GameplayManager::OnRaceFinished.Raise(local);
    EXPECT_EQ(hud->allNetworkPlayerEndScores.size(), 2u);
}

TEST_F(SK_UICanvasManagerTest, ABrokenLineTemplateIsReportedOnceAndMakesNothing) {
    struct Case {
        const char* name;
        // The lambdas reach the HUD through the fixture at the time of the call, so they change
        // the HUD that Load() has just built and not the one from the previous case.
        std::function<void()> breakIt;
    } cases[] = {
        {"missing", [this] { hud->networkPlayerScorePrefab = "UI/NoSuchLine"; }},
        {"without a line", [this] {
             engine->RegisterTemplate("UI/PlainObject", [](engine::GameObject&) {});
             hud->networkPlayerScorePrefab = "UI/PlainObject";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before breakIt(), since loading replaces the HUD and with it the template
        // name set there.
        Load();
        log.Clear();
        c.breakIt();
        auto& player = Scorer("Player");
        manager->allNetworkPlayers.emplace(1, &player);
        // Ten frames with a player waiting for a line would log ten errors if each frame reported
        // its failed attempt.
        Frames(10);
        EXPECT_TRUE(hud->allNetworkPlayerScores.empty());
        EXPECT_EQ(hud->networkPlayerScoreContent->childCount(), 0);
        EXPECT_EQ(log.Count("makes no score line"), 1) << log.Dump();
    }
}

TEST_F(SK_UICanvasManagerTest, ListensOnlyWhileEnabled) {
    auto& car = Scorer();
    // All five events the HUD reacts to are raised while it is disabled; none may set the player
    // or open a panel.
    hud->SetEnabled(false);
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    SK_GameplayManager::OnRaceStarted.Raise();
    SK_GameplayManager::OnRacePaused.Raise(true);
    SK_PlayerManager::OnDriftScoreAchieved.Raise(car);
    SK_GameplayManager::OnRaceFinished.Raise(car);
    EXPECT_FALSE(hud->player);
    // activeSelf() reads the panel's own flag, so an inactive parent cannot hide a panel that was
    // opened by mistake.
    EXPECT_FALSE(hud->gamePlayPanel->activeSelf());
    EXPECT_FALSE(hud->optionsPanel->activeSelf());
    EXPECT_FALSE(hud->totalPointsPanel->activeSelf());
    EXPECT_FALSE(hud->gameOverPanel->activeSelf());
    // Enabling must subscribe again, which the next event proves.
    hud->SetEnabled(true);
    SK_GameplayManager::OnRacePaused.Raise(true);
    EXPECT_TRUE(hud->optionsPanel->activeSelf());
}

TEST_F(SK_UICanvasManagerTest, InstanceFollowsTheLoadedScene) {
    // The ID is kept instead of the pointer, because a new HUD could be placed at the address of
    // the old one.
    const int before = hud->GetInstanceID();
    EXPECT_EQ(SK_UICanvasManager::Instance(), hud);
    Load();
    EXPECT_NE(hud->GetInstanceID(), before);
    EXPECT_EQ(SK_UICanvasManager::Instance(), hud);
    engine::Engine::Destroy(&hud->gameObject());
    Frames(1);
    EXPECT_EQ(SK_UICanvasManager::Instance(), nullptr) << "no active HUD in the scene";
}

// The real manager, offline: the timer is hidden until the race is set up, then counts.
class SK_UICanvasManagerRaceTest : public HudTest {
protected:
    SK_UICanvasManagerRaceTest() : HudTest(true) {}
};

// Follows the clock through its three stages: -1 with an empty text, 0 once the race is set up on
// the second frame, and counting after the start, which falls within the next 1.1 s.
TEST_F(SK_UICanvasManagerRaceTest, TheRaceStartShowsTheHudAndTheClockRuns) {
    auto& car = Scorer();
    SK_GameplayManager::OnPlayerSpawned.Raise(car);
    EXPECT_EQ(manager->currentTimer, -1.0f);
    Frames(1);
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), "") << "-1 until the race is set up";
    Frames(1);
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), "00:00:00") << "set up: 0 until the race starts";
    EXPECT_FALSE(Shown(hud->gamePlayPanel));
    Seconds(1.1f);
    EXPECT_TRUE(Shown(hud->gamePlayPanel)) << log.Dump();
    EXPECT_FALSE(hud->_enterVehicleButton->gameObject().activeSelf()) << "offline: no on-foot play";
    Seconds(2.0f);
    // The tolerance takes up whatever part of the earlier 1.1 s ran after the start, besides the
    // frame steps.
    EXPECT_NEAR(manager->currentTimer, 2.0f, 0.15f);
    // The label is compared with the timer's current value, so a HUD drawn before the timer
    // advanced would lag by a frame and fail.
    EXPECT_EQ(Text("GamePlayPanel/CountDown"), SK_UICanvasManager::TimerText(manager->currentTimer))
        << "this frame's time";
}

} // namespace
