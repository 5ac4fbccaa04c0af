/*
 * Drives a row of three tabs by clicking their buttons and by hiding and showing the group, then
 * checks sprites, label colours and listener counts. The fixture builds each tab by hand with its
 * own image, button, child objects and MainTabHandler, and lists the handlers in the group's
 * TabsHandler. A click travels through the button's onClick to the group, which selects one tab
 * and deselects the rest.
 */
#include "shell/TabsHandler.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/MainTabHandler.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvanta::MainTabHandler;
using Orvanta::TabsHandler;

class TabsHandlerTest : public shell_tests::ShellTest {
protected:
    TabsHandlerTest() {
        // Activation waits until the sprites, children and tab list are in place, so the handlers'
        // hooks don't meet a half-built group.
        engine->SuspendActivation();
        group = &engine::GameObject::Create("Tabs");
        for (int i = 0; i < 3; ++i) {
            auto& tab = engine::GameObject::Create("Tab" + std::to_string(i), &group->transform());
            tab.AddComponent<ui::Image>();
            buttons.push_back(&tab.AddComponent<ui::Button>());
            engine::GameObject::Create("Glow", &tab.transform());
            icons.push_back(&engine::GameObject::Create("Icon", &tab.transform()).AddComponent<ui::Image>());
            labels.push_back(&engine::GameObject::Create("Label", &tab.transform()).AddComponent<ui::Text>());
            auto& handler = tab.AddComponent<MainTabHandler>();
            handler.selectedSprite = "tab_on";
            handler.NotSelectedSprite = "tab_off";
            handler.InnerIconSelectedSprite = "icon_on";
            handler.InnerIconNotSelectedSprite = "icon_off";
            tabs.push_back(&handler);
        }
        handler = &group->AddComponent<TabsHandler>();
        for (auto* t : tabs) handler->maitTabs.emplace_back(t);
        engine->ResumeActivation();
    }
    // Needs the tab sprite, icon sprite and label colour to agree. A tab that switched just one of
    // them is neither selected nor deselected.
    bool Selected(int i) const {
        return tabs[i]->GetComponent<ui::Image>()->sprite() == "tab_on" && icons[i]->sprite() == "icon_on" &&
               labels[i]->color() == engine::Color::black();
    }
    bool Deselected(int i) const {
        return tabs[i]->GetComponent<ui::Image>()->sprite() == "tab_off" && icons[i]->sprite() == "icon_off" &&
               labels[i]->color() == engine::Color::white();
    }

    engine::GameObject* group = nullptr;
    TabsHandler* handler = nullptr;
    std::vector<MainTabHandler*> tabs;
    std::vector<ui::Button*> buttons;
    std::vector<ui::Image*> icons;
    std::vector<ui::Text*> labels;
};

TEST_F(TabsHandlerTest, ClickingATabSelectsItAndDeselectsTheOthers) {
    EXPECT_EQ(tabs[0]->GetComponent<ui::Image>()->sprite(), "");  // nothing selected before the first click
    buttons[1]->onClick.Invoke();
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Deselected(0));
    EXPECT_TRUE(Deselected(2));
    buttons[2]->onClick.Invoke();
    EXPECT_TRUE(Selected(2));
    EXPECT_TRUE(Deselected(1));
}

TEST_F(TabsHandlerTest, EnablingAndDisablingLeavesOneListenerPerTab) {
    int othersCalls = 0;
    buttons[0]->onClick.AddListener([&] { ++othersCalls; });  // someone else's listener survives
    for (int i = 0; i < 3; ++i) {
        group->SetActive(false);
        group->SetActive(true);
    }
    // Tab 0 has the group's listener plus the test's own. If hiding failed to unsubscribe, three
    // rounds would leave 5 here and 4 on tab 1.
    EXPECT_EQ(buttons[0]->onClick.ListenerCount(), 2);
    EXPECT_EQ(buttons[1]->onClick.ListenerCount(), 1);
    group->SetActive(false);
    // Hiding must take away the group's listener alone; clearing the whole event would also drop
    // the foreign one, which is invoked below.
    EXPECT_EQ(buttons[0]->onClick.ListenerCount(), 1);
    EXPECT_EQ(buttons[1]->onClick.ListenerCount(), 0);
    buttons[0]->onClick.Invoke();
    EXPECT_EQ(othersCalls, 1);
}

// The object has no icon, label or button, so EnableSelection must cope with their absence and
// still set the image.
TEST_F(TabsHandlerTest, ATabWithoutItsChildrenStillSwitchesItsOwnImage) {
    auto& bare = engine::GameObject::Create("Bare");
    bare.AddComponent<ui::Image>();
    auto& tab = bare.AddComponent<MainTabHandler>();
    tab.selectedSprite = "on";
    tab.EnableSelection(true);
    EXPECT_EQ(bare.GetComponent<ui::Image>()->sprite(), "on");
}

} // namespace
