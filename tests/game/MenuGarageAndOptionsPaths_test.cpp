// The garage and the options as the player reaches them in the main menu: by the object paths the
// scripted player clicks.
#include "core/SK_API.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_OptionsManager.h"
#include "core/SK_ShownCar.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "game/MenuGaragePanels.h"
#include "platform/carkit/WheelManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/UiDriver.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::UiDriver;

// Keeps the paths below relative to the menu's canvas, so they read as the route a player takes.
std::string Path(const std::string& rest) { return std::string(game::MainMenuScene::kCanvas) + "/" + rest; }

// Opens every test in the menu of a signed-in player. The quality settings are static and would
// carry over from an earlier test, so they are reset before the scene loads and the options read
// them.
class MenuPathsTest : public game_testing::GameTest {
protected:
    MenuPathsTest() {
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        render::QualitySettings::Reset();
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
        SK_API::SetPlayerName("Tester");
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        Frames(2);
    }
    // Clicks and then runs one frame, so the next click meets the updated screen. A failed
    // assertion leaves only this helper, not the calling test; the path and the log in the message
    // show which step broke.
    void Click(const std::string& rest) {
        ASSERT_TRUE(UiDriver::Click(Path(rest))) << rest << "\n" << log.Dump();
        Frames(1);
    }
};

TEST_F(MenuPathsTest, TheGarageBuysAWheelAndAnEngineLevelForTheShownCar) {
    const int start = SK_API::GetCoins();
    Click("MainMenu/ModCarPanel/GarageButton");
    Click("GarageMenu/Tabs/Wheels");
    (void)UiDriver::Click(Path("GarageMenu/Wheels/Wheel Sport")); // buys: the item's button opens next frame
    Frames(1);
    // The second click on the same item puts the bought wheel on, which the index then confirms.
    Click("GarageMenu/Wheels/Wheel Sport");
    EXPECT_EQ(SK_ShownCar::Customizer()->WheelManager()->index(), 1);
    Click("GarageMenu/Tabs/Upgrades");
    Click("GarageMenu/Upgrades/Engine");
    EXPECT_EQ(SK_ShownCar::Upgrades()->EngineLevel(), 1);
    EXPECT_EQ(UiDriver::TextOf(Path("GarageMenu/Upgrades/Engine/Level")), "1");
    // Exactly one wheel set and one engine level are paid for, so the second click on the wheel
    // must have cost nothing.
    EXPECT_EQ(SK_API::GetCoins(), start - game::GaragePrices::kSportWheels - game::GaragePrices::kEngineLevel);
    Click("GarageMenu/Back");
    EXPECT_TRUE(UiDriver::Find(Path("MainMenu"))->activeInHierarchy());
}

TEST_F(MenuPathsTest, TheOptionsScreenStoresMusicQualityAndDrawDistanceAndTheCameraFollows) {
    Click("MainMenu/OptionsButton");
    // After the reset in the fixture, High is the level the screen must show as chosen.
    EXPECT_TRUE(UiDriver::Find(Path("OptionsMenu/Panel/Quality/High"))->GetComponent<ui::Toggle>()->isOn());
    ASSERT_TRUE(UiDriver::SetSlider(Path("OptionsMenu/Panel/MusicVolume"), 0.4f));
    Click("OptionsMenu/Panel/Quality/Low");
    ASSERT_TRUE(UiDriver::SetSlider(Path("OptionsMenu/Panel/DrawDistance"), 600.0f));
    EXPECT_FLOAT_EQ(SK_OptionsManager::GetMusicVolume(), 0.4f);
    // Low is level 0, and both the stored option and the renderer's own setting must have taken
    // it.
    EXPECT_EQ(SK_OptionsManager::GetQualityLevel(), 0);
    EXPECT_EQ(render::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(SK_OptionsManager::GetDrawDistance(), 600);
    // No frame runs after the slider is set, so the camera must take the new distance as part of
    // that change.
    EXPECT_FLOAT_EQ(render::Camera::main()->farClipPlane, 600.0f);
}

} // namespace
