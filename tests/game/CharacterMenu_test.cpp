// The main menu's character screen as a player meets it: the preview beside the car, the camera
// that turns to it, the Next and Previous buttons and the stored choice the online spawn reads.
#include "game/CharacterMenu.h"

#include "core/SK_API.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_ShowroomCamera.h"
#include "game/GameScenes.h"
#include "game/MainMenuScene.h"
#include "online/CharacterSelectionManager.h"
#include "online/OnlineSpawn.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "shell/FirebaseManager.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvanta::CharacterSelectionManager;

// Widgets are named from the canvas down, so a test writes "MainMenu/CharacterButton" and the
// canvas name is added here.
std::string Path(const std::string& rest) { return std::string(game::MainMenuScene::kCanvas) + "/" + rest; }

// Reads the state through the whole hierarchy, so an object switched on under a hidden parent is
// not showing. A path that finds nothing is not showing either, which is why a name checked as
// hidden is also checked as shown elsewhere in these tests.
bool Showing(const std::string& rest) {
    const engine::GameObject* object = ui::UiDriver::Find(Path(rest));
    return object && object->activeInHierarchy();
}

class CharacterMenuTest : public game_testing::GameTest {
protected:
    // Runs before any scene is loaded, so the menu finds the service address, the sign-in value
    // and the player's name already in place.
    CharacterMenuTest() {
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");  // nothing leaves the machine
        auto& analytics = engine->CreateObject("FirebaseManager");
        analytics.AddComponent<Orvanta::FirebaseManager>();
        // Made before the first load, this object would go with the old scene. One test loads the
        // menu three times and needs it each time.
        engine::Engine::KeepAcrossLoads(analytics);
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
        SK_API::SetPlayerName("Samir");
    }
    // Can be called again within one test to start the menu afresh. A failed ASSERT returns from
    // this helper only, so the calling test carries on after it.
    void LoadMenu() {
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        // The scene is built at the end of the first frame; the second gives its objects a frame
        // to run in.
        Frames(2);
        ASSERT_TRUE(Showing("MainMenu"));
    }
    // The click itself must succeed: a button that cannot be clicked fails here, with its path in
    // the message, and not later as a wrong preview.
    void Click(const std::string& rest) {
        ASSERT_TRUE(ui::UiDriver::Click(Path(rest))) << rest;
        Frames(1);  // the replaced preview goes at the end of the frame
    }
    // The name of the one preview in the scene ("" when there is none).
    static std::string Preview() {
        // Previews are recognised by their controller, not their name, so an old one left behind
        // by a step is counted as a second and fails the check.
        const std::vector<character::ThirdPersonController*> shown = engine::Engine::FindAll<character::ThirdPersonController>();
        EXPECT_LE(shown.size(), 1u);
        return shown.empty() ? "" : shown.front()->gameObject().name();
    }
    // The default of -99 is neither an index in the list nor the -1 the manager logs when nothing
    // is stored, so a key that was never written cannot pass for a choice.
    static int Stored() { return prefs::Prefs::GetInt("Character", -99); }
    // The character the online spawn makes from the stored choice.
    static std::string Spawned() {
        // Takes the same way from stored index to character as the online spawn, then keeps what
        // follows the last slash. A path without a slash comes back whole, as npos + 1 wraps to 0.
        const std::string path = online::OnlineSpawn::CharacterPath(online::OnlineSpawn::CharacterNumber());
        return path.substr(path.rfind('/') + 1);
    }
    // Keeps the lines that begin with the class name, in order; rfind from position 0 is a prefix
    // test. Comparing the whole list therefore also fails on an extra or repeated line.
    std::vector<std::string> SelectionLog() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines())
            if (line.text.rfind("CharacterSelectionManager", 0) == 0) out.push_back(line.text);
        return out;
    }
    // Dereferences the search result unchecked, so the menu must be loaded first.
    static SK_ShowroomCamera& Camera() { return *engine::Engine::FindFirst<SK_ShowroomCamera>(); }
    // Null when there is no "Showroom" object, as before the menu is loaded.
    static engine::Transform* Stage(const char* child) {
        engine::GameObject* stage = engine::Engine::FindObject("Showroom");
        return stage ? stage->transform().Find(child) : nullptr;
    }
};

// With nothing stored the manager reads -1 and logs step 5, where a stored choice logs step 4. It
// settles on index 1 and writes that back, so the spawn agrees with the preview before the player
// has chosen anything.
TEST_F(CharacterMenuTest, AFirstStartShowsTheSecondCharacterBesideTheCarAndStoresIt) {
    LoadMenu();
    EXPECT_EQ(SelectionLog(), (std::vector<std::string>{"CharacterSelectionManager 1",
                                                        "CharacterSelectionManager 2 characterIndex: -1",
                                                        "CharacterSelectionManager 3", "CharacterSelectionManager 5"}));
    EXPECT_EQ(Preview(), "MainCharacter_2");
    // Stored indices count from 0 and the names from 1, so index 1 is MainCharacter_2.
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Spawned(), "MainCharacter_2");
    engine::GameObject* preview = CharacterSelectionManager::Instance->_currentCharacter.Get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->transform().position(), Stage(game::CharacterMenu::kSpawnPoint)->position());
    EXPECT_EQ(preview->transform().rotation(), engine::Quaternion::identity());
    EXPECT_EQ(preview->GetComponentInChildren<ui::Text>(true), nullptr);  // no nickname over the preview
}

// Walks the whole path a player takes: open the screen, step both ways past the ends of the list,
// and go back. The camera's target is checked at each change of screen.
TEST_F(CharacterMenuTest, ThePlayerStepsThroughTheCharactersOnTheCharacterScreen) {
    LoadMenu();
    EXPECT_FALSE(Showing(game::CharacterMenu::kScreen));
    EXPECT_EQ(Camera().target.Get(), Stage("CameraTarget"));  // the car

    Click("MainMenu/CharacterButton");
    EXPECT_TRUE(Showing(game::CharacterMenu::kScreen));
    EXPECT_FALSE(Showing("MainMenu"));
    EXPECT_EQ(Camera().target.Get(), Stage("CharacterCameraTarget"));
    // The target changes at once but the camera needs time to travel, so its distance is measured
    // only after these frames.
    Frames(30);
    // The camera has glided over to the character it orbits.
    EXPECT_NEAR(engine::Vector3::Distance(Camera().transform().position(), Stage("CharacterCameraTarget")->position()),
                Camera().distance, 0.3f);

    // The rows run in order and each starts where the last one ended. From index 1, Next gives 2
    // and then 0; Previous goes from 0 to 2 and then to 1.
    const struct {
        const char* button;
        const char* preview;
        int stored;
    } steps[] = {
        {"NextButton", "MainCharacter_3", 2},     {"NextButton", "MainCharacter_1", 0},  // wraps to the first
        {"PreviousButton", "MainCharacter_3", 2},  // wraps to the last
        {"PreviousButton", "MainCharacter_2", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " to " + step.preview);
        // Cleared before the click, so the count below covers this one step.
        log.Clear();
        Click(std::string(game::CharacterMenu::kScreen) + "/" + step.button);
        EXPECT_EQ(Preview(), step.preview);
        EXPECT_EQ(Stored(), step.stored);
        // The preview, the stored index and the spawned character must agree after each step, or
        // the player would enter a race as somebody else.
        EXPECT_EQ(Spawned(), step.preview);
        // Only a step forward says so in the log.
        EXPECT_EQ(SelectionLog().size(), std::string(step.button) == "NextButton" ? 1u : 0u);
    }

    Click(std::string(game::CharacterMenu::kScreen) + "/BackButton");
    EXPECT_FALSE(Showing(game::CharacterMenu::kScreen));
    EXPECT_TRUE(Showing("MainMenu"));
    EXPECT_EQ(Camera().target.Get(), Stage("CameraTarget"));
}

// An accepted invite opens the online screen from wherever the player is: the character screen must
// go with the rest, and the camera back to the car.
TEST_F(CharacterMenuTest, AScreenOpenedOverTheCharacterScreenClosesIt) {
    LoadMenu();
    Click("MainMenu/CharacterButton");
    ASSERT_TRUE(Showing(game::CharacterMenu::kScreen));

    // Called directly, not through a button, because the main menu and its buttons are hidden
    // while the character screen is up.
    SK_MainMenuManager::Instance()->OpenMPMenu();
    Frames(1);
    EXPECT_FALSE(Showing(game::CharacterMenu::kScreen));
    EXPECT_TRUE(SK_MainMenuManager::Instance()->onlineMenu->activeInHierarchy());
    EXPECT_EQ(Camera().target.Get(), Stage("CameraTarget"));
}

// With three characters the valid indices are 0 to 2. The cases take both ends and 7, which falls
// back to 0, is stored as 0 and leaves a warning.
TEST_F(CharacterMenuTest, AStoredChoiceIsShownAgainAndOneOutsideTheListFallsBackToTheFirst) {
    const struct {
        int stored;
        const char* preview;
        int storedAfter;
        bool warned;
    } cases[] = {{2, "MainCharacter_3", 2, false}, {0, "MainCharacter_1", 0, false}, {7, "MainCharacter_1", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Without this, lines from the case before would be counted in the exact comparison below.
        log.Clear();
        // Must come before the load, since the manager reads the choice as it starts.
        prefs::Prefs::SetInt("Character", c.stored);
        LoadMenu();
        // The log gives the number as it was read, before any fallback: for 7 it says 7, although
        // 0 is what ends up stored.
        EXPECT_EQ(SelectionLog(),
                  (std::vector<std::string>{"CharacterSelectionManager 1",
                                            "CharacterSelectionManager 2 characterIndex: " + std::to_string(c.stored),
                                            "CharacterSelectionManager 4"}));
        EXPECT_EQ(Preview(), c.preview);
        EXPECT_EQ(Stored(), c.storedAfter);
        EXPECT_EQ(Spawned(), c.preview);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "is not one of the 3 characters"), c.warned);
    }
}

// ---------------------------------------------------------------- lists of other lengths

class CharacterListTest : public game_testing::GameTest {
protected:
    // No menu is loaded here. Registering the content is enough for a manager on its own to make
    // characters from their paths.
    CharacterListTest() { game::RegisterGameContent(); }
    // Builds a manager with a given list. The object is inactive while the component is added and
    // the list filled, so that the manager starts with the list complete. The reference holds
    // until the object is destroyed.
    CharacterSelectionManager& Manager(std::vector<std::string> characters) {
        auto& object = engine::GameObject::Create("Selection");
        object.SetActive(false);
        auto& manager = object.AddComponent<CharacterSelectionManager>();
        manager._characters = std::move(characters);
        object.SetActive(true);
        Frames(1);
        return manager;
    }
    // Empty when the manager has no preview, which is how the empty list is told apart.
    static std::string Shown(const CharacterSelectionManager& manager) {
        return manager._currentCharacter ? manager._currentCharacter->name() : "";
    }
};

// In a list of one, index 0 is both the next and the previous of itself, so each step must wrap to
// 0 and still leave exactly one preview.
TEST_F(CharacterListTest, WithOneCharacterEveryStepStaysOnIt) {
    CharacterSelectionManager& manager = Manager({online::OnlineSpawn::CharacterPath(1)});
    EXPECT_EQ(Shown(manager), "MainCharacter_1");
    EXPECT_EQ(prefs::Prefs::GetInt("Character", -99), 0);
    for (bool next : {true, false, true}) {
        next ? manager.NextCharacter() : manager.PreviousCharacter();
        Frames(1);
        EXPECT_EQ(Shown(manager), "MainCharacter_1");
        EXPECT_EQ(prefs::Prefs::GetInt("Character", -99), 0);
        EXPECT_EQ(engine::Engine::FindAll<character::ThirdPersonController>().size(), 1u);
    }
}

// With no entries there is nothing to wrap around, so both steps must leave the index at 0.
// Previous comes first, as one back from 0 would be -1.
TEST_F(CharacterListTest, AnEmptyListShowsNothingAndKeepsItsIndex) {
    CharacterSelectionManager& manager = Manager({});
    manager.PreviousCharacter();
    manager.NextCharacter();
    Frames(1);
    EXPECT_EQ(Shown(manager), "");
    EXPECT_EQ(manager._currentCharacterIndex, 0);
    EXPECT_EQ(prefs::Prefs::GetInt("Character", -99), 0);
}

// Two managers mean two previews. Destroying the older one must take its own preview along and
// leave the other, so one remains.
TEST_F(CharacterListTest, TheNewestManagerIsTheInstanceAndItsPreviewGoesWithIt) {
    CharacterSelectionManager& first = Manager({online::OnlineSpawn::CharacterPath(1)});
    CharacterSelectionManager& second = Manager({online::OnlineSpawn::CharacterPath(2)});
    EXPECT_EQ(CharacterSelectionManager::Instance.Get(), &second);
    engine::Engine::Destroy(&first.gameObject());
    Frames(2);
    EXPECT_EQ(engine::Engine::FindAll<character::ThirdPersonController>().size(), 1u);
}

} // namespace
