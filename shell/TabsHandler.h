#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/UiEvent.h"
#include "shell/MainTabHandler.h"

#include <utility>
#include <vector>

namespace Orvanta {

// The main menu's tab group: clicking a tab selects it and deselects the others.
class TabsHandler final : public engine::Script {
public:
    // ---- scene data
    std::vector<engine::Ref<MainTabHandler>> maitTabs;

    void OnTabClicked(MainTabHandler& selectedTab);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    // The listeners this group added, so disabling removes exactly those.
    std::vector<std::pair<engine::Ref<MainTabHandler>, ui::UiEvent<>::Id>> _listeners;
};

} // namespace Orvanta
