#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "shell/LeaderboardData.h"
#include "shell/SK_UI_LeaderboardItem.h"

#include <string>
#include <vector>

namespace Orvanta {

// The main menu's leaderboard screen: every time it is shown it fetches the leaderboard and lists the
// first kMaxRows entries in the order the service sent them.
class LeaderboardScreen final : public engine::Script {
public:
    static constexpr int kMaxRows = 20;

    // ---- scene data
    engine::Ref<ui::Button> backButton;       // wired by the scene
    std::string leaderboardPrefab;            // resource path of the row template (an SK_UI_LeaderboardItem)
    engine::Ref<ui::ScrollRect> leaderboardScroll;

    const std::vector<engine::Ref<SK_UI_LeaderboardItem>>& spawnedItems() const { return _spawnedLeaderboardItems; }

protected:
    void OnEnabled() override;

private:
    engine::Routine GetLeaderboard();
    void PopulateLeaderboardData(const LeaderboardData& data);

    std::vector<engine::Ref<SK_UI_LeaderboardItem>> _spawnedLeaderboardItems;
};

} // namespace Orvanta
