#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <vector>

namespace engine {
class GameObject;
}
namespace ui {
class Text;
}
class SK_UI_LeaderboardItem;

// Kept for the menu's scene data; the leaderboard the player sees is the shell's leaderboard screen.
class SK_LeaderboardManager final : public engine::Script {
public:
    engine::Ref<SK_UI_LeaderboardItem> UILeaderboardItem;
    std::vector<engine::Ref<SK_UI_LeaderboardItem>> items;
    engine::Ref<engine::GameObject> content;
    engine::Ref<ui::Text> loadingText;

    void LoadEntries() {}
    void UploadEntry() {}
};
