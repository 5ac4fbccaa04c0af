// The map lock that a rewarded ad lifts.
#include "core/LockedWatchAd.h"
#include "core/SK_API.h"
#include "platform/prefs/Prefs.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "game/UiBuild.h"
#include "platform/ui/UiDriver.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::UiBuild;

// Each test here starts in a main menu loaded with a token and a player name already stored, so
// the menu opens signed in. The canvas is kept as the parent for the map button and lock overlay
// that the test builds itself.
class LockedWatchAdTest : public game_testing::GameTest {
protected:
    LockedWatchAdTest() {
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
        SK_API::SetPlayerName("Rana");
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        Frames(2);
        canvas = ui::UiDriver::Find(game::MainMenuScene::kCanvas);
        EXPECT_NE(canvas, nullptr);
    }

    engine::GameObject* canvas = nullptr;
};

TEST_F(LockedWatchAdTest, AMapLockLiftsForAWatchedAdAndStaysLifted) {
    // The fresh round uses Harbour and goes through the ad; the stored round uses Old Town with
    // "1" already under that key. Separate names keep the flag set by the first round out of the
    // second.
    for (const bool storedAsOne : {false, true}) {
        SCOPED_TRACE(storedAsOne ? "flag stored as 1" : "fresh");
        const std::string map = storedAsOne ? "Old Town" : "Harbour";
        if (storedAsOne) prefs::Prefs::SetString(map, "1");
        auto& mapButton = UiBuild::Button(map, *canvas, map);
        auto& overlay = UiBuild::Node("Lock", mapButton.gameObject());
        auto& lock = overlay.AddComponent<Orvanta::LockedWatchAd>();
        lock._watchAdButton = &UiBuild::Button("WatchAd", overlay, "Watch");
        // The button is wired before this frame, and the lock's effect is read only after it.
        Frames(1);
        EXPECT_EQ(mapButton.interactable(), storedAsOne);
        EXPECT_EQ(overlay.activeSelf(), !storedAsOne);
        // With the flag stored the overlay is hidden, so there is no ad left to ask for.
        if (storedAsOne) continue;
        ASSERT_TRUE(ui::UiDriver::Click(std::string(game::MainMenuScene::kCanvas) + "/" + map + "/Lock/WatchAd"));
        Frames(2);
        EXPECT_TRUE(mapButton.interactable());
        EXPECT_FALSE(overlay.activeSelf());
        // The lift must also be stored under the map's name, the key the other round sets by hand.
        EXPECT_TRUE(Orvanta::UserPrefsManager::GetBool(map));
    }
}

} // namespace
