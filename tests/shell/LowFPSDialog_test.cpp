/*
 * Checks which options screen the low frame-rate dialog opens in each scene, and when its button
 * is bound. The dialog finds the screens through two replaceable functions in OptionsScreens,
 * which the tests point at local objects. Pressing the button should show the screen of the
 * current scene and hide the dialog, or change nothing if there is no such screen.
 */
#include "shell/LowFPSDialog.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "shell/OptionsScreens.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

namespace {

using Orvanta::LowFPSDialog;
using Orvanta::OptionsScreens;

class LowFPSDialogTest : public shell_tests::ShellTest {
protected:
    // Scenes 0 to 2 have empty builders; the tests need just their index.
    LowFPSDialogTest() {
        for (int index = 0; index < 3; ++index)
            engine->RegisterScene(index, "Scene" + std::to_string(index), [](engine::Scene&) {});
    }
    // The two functions are static and capture a test's locals by reference, so they must not
    // outlive the test.
    ~LowFPSDialogTest() override {
        OptionsScreens::mainMenuOptionsMenu = nullptr;
        OptionsScreens::hudOptionsPanel = nullptr;
    }
    LowFPSDialog& Make() {
        auto& object = engine::GameObject::Create("LowFPSDialog");
        button = &shell_tests::MakeButton(object, "OpenSettings");
        auto& dialog = object.AddComponent<LowFPSDialog>();
        dialog._openSettingsButton = button;
        // Bound again once the reference is set, as a scene would have it before activation.
        object.SetActive(false);
        object.SetActive(true);
        return dialog;
    }
    engine::GameObject& Screen(const char* name) {
        auto& screen = engine::GameObject::Create(name);
        // Starts hidden, so an active screen later can only have been opened by the dialog.
        screen.SetActive(false);
        return screen;
    }
    ui::Button* button = nullptr;
};

TEST_F(LowFPSDialogTest, TheButtonOpensTheScenesOptionsScreen) {
    struct Case {
        int scene;
        bool menu, hud;
        const char* opened;  // null: nothing
    } cases[] = {
        {0, true, true, nullptr}, {1, true, false, "Menu Options"}, {1, true, true, "Menu Options"},
        {2, false, true, "HUD Options"}, {2, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene << " menu " << c.menu << " hud " << c.hud);
        engine->LoadScene(c.scene);
        Frames(1);
        auto& menu = Screen("Menu Options");
        auto& hud = Screen("HUD Options");
        // Returning null stands for a scene without that screen.
        OptionsScreens::mainMenuOptionsMenu = [&]() -> engine::GameObject* { return c.menu ? &menu : nullptr; };
        OptionsScreens::hudOptionsPanel = [&]() -> engine::GameObject* { return c.hud ? &hud : nullptr; };
        auto& dialog = Make();
        button->onClick.Invoke();
        // A null name ends the condition before a string is built from it.
        EXPECT_EQ(menu.activeSelf(), c.opened && std::string(c.opened) == "Menu Options");
        EXPECT_EQ(hud.activeSelf(), c.opened && std::string(c.opened) == "HUD Options");
        // The dialog closes exactly when it has opened something.
        EXPECT_EQ(dialog.gameObject().activeSelf(), c.opened == nullptr);
    }
}

TEST_F(LowFPSDialogTest, TheButtonIsBoundOnlyWhileTheDialogIsShown) {
    auto& dialog = Make();
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    // Each hiding must undo the binding made by the showing before it, or the count would grow to
    // 4.
    for (int i = 0; i < 3; ++i) {
        dialog.gameObject().SetActive(false);
        dialog.gameObject().SetActive(true);
    }
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    dialog.gameObject().SetActive(false);
    EXPECT_EQ(button->onClick.ListenerCount(), 0);
}

} // namespace
