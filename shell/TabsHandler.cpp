/*
 * Listens to each tab's button while the group is enabled; a click deselects all tabs, then
 * selects the clicked one. Listener ids are remembered so that disabling and enabling again does
 * not double them.
 */
#include "shell/TabsHandler.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"

namespace Orvanta {

void TabsHandler::OnEnabled() {
    for (const auto& tab : maitTabs) {
        if (!tab) continue;
        auto* button = tab->GetComponent<ui::Button>();
        if (!button) continue;
        engine::Ref<MainTabHandler> ref = tab;
        auto id = button->onClick.AddListener([this, ref] {
            if (ref) OnTabClicked(*ref);
        });
        _listeners.emplace_back(ref, id);
    }
}

void TabsHandler::OnDisabled() {
    for (const auto& [tab, id] : _listeners) {
        if (!tab) continue;
        if (auto* button = tab->GetComponent<ui::Button>()) button->onClick.RemoveListener(id);
    }
    _listeners.clear();
}

void TabsHandler::OnTabClicked(MainTabHandler& selectedTab) {
    // The clicked tab is usually in this list too, so its selection must come last.
    for (const auto& tab : maitTabs)
        if (tab) tab->EnableSelection(false);
    selectedTab.EnableSelection(true);
}

} // namespace Orvanta
