// The small widgets where the game's scenes place them: buttons that light up under the pointer,
// enter confirming the welcome screen, and the name label every player car carries.
#include "core/SK_API.h"
#include "core/SK_NicknameText3D.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ui::UiDriver;

// Puts the menu canvas in front, so tests name only the part of the path below it.
std::string Path(const std::string& rest) { return std::string(game::MainMenuScene::kCanvas) + "/" + rest; }

class SceneWidgetsTest : public game_testing::GameTest {
protected:
    // The service address points at the local machine, so requests the menu makes through this
    // client do not go out to a server. The input source is global and is replaced by scripted
    // keys.
    SceneWidgetsTest() {
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        input::Input::ResetAxes();
        input::Input::SetSource(keys);
    }
    // The global input lets go of this test's keys, so the next test does not read them.
    ~SceneWidgetsTest() override { input::Input::SetSource(nullptr); }
    // Kept out of the constructor because a test may have to store preferences before the menu
    // loads.
    void LoadMenu() {
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        Frames(2);
    }

    // Initialised before the constructor body runs, which is what lets the body hand it to the
    // input. The test keeps its own share to press keys later.
    std::shared_ptr<input::ScriptedInputSource> keys = std::make_shared<input::ScriptedInputSource>();
};

TEST_F(SceneWidgetsTest, EnterConfirmsTheNameOnTheWelcomeScreen) {
    LoadMenu();
    ASSERT_TRUE(UiDriver::Find(Path("WelcomeMenu"))->activeInHierarchy());
    ASSERT_TRUE(UiDriver::Type(Path("WelcomeMenu/NameField"), "Sandstorm"));
    // The tap is only seen when the scene updates, so frames follow before the name is read.
    keys->TapKey(input::KeyCode::Return);
    Frames(2);
    EXPECT_EQ(SK_API::GetPlayerName(), "Sandstorm");
    EXPECT_TRUE(UiDriver::Find(Path("MainMenu"))->activeInHierarchy());
}

TEST_F(SceneWidgetsTest, MenuButtonsLightUpUnderThePointer) {
    // The token and the name must be in place before the menu loads; the test above sets neither
    // and finds the welcome screen open.
    Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
    SK_API::SetPlayerName("Tester");
    LoadMenu();
    const ui::Text* label = UiDriver::Find(Path("MainMenu/PlayButton/Text"))->GetComponent<ui::Text>();
    // A copy, so it keeps the resting colour while the label itself changes.
    const engine::Color plain = label->color();
    ASSERT_TRUE(UiDriver::Hover(Path("MainMenu/PlayButton"), true));
    Frames(60);
    EXPECT_NE(label->color(), plain);
    ASSERT_TRUE(UiDriver::Hover(Path("MainMenu/PlayButton"), false));
    Frames(120);
    // The colour is compared with a small tolerance, after twice as many frames as it had to light
    // up.
    EXPECT_NEAR(label->color().r, plain.r, 1e-3f);
}

TEST_F(SceneWidgetsTest, ThePlayersOwnCarInARaceShowsNoNameOverIt) {
    SK_API::SetPlayerName("Tester");
    SK_PlayerManager& car = StartRace();
    Frames(40);
    const auto* label = car.GetComponent<SK_NicknameText3D>();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->text);
    // The label object has to exist and be blank; the checks above keep a label that was never
    // created from passing as an empty one.
    EXPECT_EQ(label->text->text(), "");
}

} // namespace
