/*
 * Checks a pop-up that is hidden at first, follows the pointer while an item is hovered and hides
 * again when the pointer leaves. The fixture places item and pop-up under one canvas; UiDriver
 * sends the enter and exit events, while the scripted pointer supplies the positions.
 */
#include "core/SK_UIShowInfoOnMouseEnter.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class InfoPopupTest : public testing_support::EngineTest {
protected:
    InfoPopupTest() {
        canvas.AddComponent<ui::Canvas>();
        input::Input::SetSource(pointer);
    }
    ~InfoPopupTest() override { input::Input::SetSource(nullptr); }

    std::shared_ptr<input::ScriptedInputSource> pointer = std::make_shared<input::ScriptedInputSource>();
    // Members are initialised in the order they are declared, so the canvas must stay above the
    // two objects that take its transform as their parent.
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    engine::GameObject& item = engine::GameObject::Create("Item", &canvas.transform());
    engine::GameObject& popup = engine::GameObject::Create("Info", &canvas.transform());
};

TEST_F(InfoPopupTest, ThePopupFollowsThePointerOnTheSideWhereItFits) {
    engine->SuspendActivation(); // the pop-up is set before the component's hooks, as scenes set it
    item.AddComponent<SK_UIShowInfoOnMouseEnter>().info = &popup;
    engine->ResumeActivation();
    Frames(1);
    EXPECT_FALSE(popup.activeSelf());
    ASSERT_TRUE(ui::UiDriver::Hover("Canvas/Item", true));
    struct Case {
        float pointerX;
        float popupX;
    } cases[] = {{100.0f, 235.0f}, {ui::Screen::width() - 100.0f, ui::Screen::width() - 235.0f}};
    // The pop-up sits 135 to the right of the pointer (100 gives 235) and, near the right edge,
    // 135 to its left. Its y is 50 less in both cases, 500 giving 450.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointerX);
        pointer->SetMousePosition({c.pointerX, 500.0f});
        Frames(2);
        EXPECT_TRUE(popup.activeSelf());
        EXPECT_FLOAT_EQ(popup.transform().position().x, c.popupX);
        EXPECT_FLOAT_EQ(popup.transform().position().y, 450.0f);
    }
    ASSERT_TRUE(ui::UiDriver::Hover("Canvas/Item", false));
    EXPECT_FALSE(popup.activeSelf());
}

TEST_F(InfoPopupTest, WithoutAPopupItSaysSoAndStops) {
    auto& bare = item.AddComponent<SK_UIShowInfoOnMouseEnter>();
    Frames(1);
    EXPECT_FALSE(bare.enabled());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Info is not selected on Item, disabling it."));
}

} // namespace
