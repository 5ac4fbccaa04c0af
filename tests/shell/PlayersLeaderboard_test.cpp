/*
 * Checks that the leaderboard panel hides itself three seconds after it was last shown, counted in
 * game time.
 */
#include "shell/PlayersLeaderboard.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::PlayersLeaderboard;

class PlayersLeaderboardTest : public shell_tests::ShellTest {};

TEST_F(PlayersLeaderboardTest, HidesThreeSecondsAfterItWasLastShown) {
    auto& panel = engine::GameObject::Create("PlayersLeaderboard");
    panel.AddComponent<PlayersLeaderboard>();
    Seconds(1.0f);
    panel.SetActive(false);
    Seconds(1.0f);
    panel.SetActive(true);  // shown again at 2 s
    // Now at 3.5 s, past the first deadline of 3 s, so hiding must have cancelled the first wait.
    Seconds(1.5f);
    EXPECT_TRUE(panel.activeSelf());  // 3 s after the first showing: still up
    // 2.9 s after the second showing, then 3.1 s below.
    Seconds(1.4f);
    EXPECT_TRUE(panel.activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(panel.activeSelf());  // 3 s after the second showing
}

TEST_F(PlayersLeaderboardTest, WaitsInGameTime) {
    auto& panel = engine::GameObject::Create("PlayersLeaderboard");
    panel.AddComponent<PlayersLeaderboard>();
    engine::Time::SetTimeScale(0.5f);
    // At half speed 5.9 s give 2.95 s of game time; the next 0.2 s bring it to 3.05.
    Seconds(5.9f);
    EXPECT_TRUE(panel.activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(panel.activeSelf());
}

} // namespace
