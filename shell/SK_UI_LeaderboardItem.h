#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"

#include <string>

// One row of the leaderboard screen: place, name and points.
class SK_UI_LeaderboardItem final : public engine::Script {
public:
    // ---- scene data
    engine::Ref<ui::Text> placeText;
    engine::Ref<ui::Text> nameText;
    engine::Ref<ui::Text> pointsText;
    engine::Ref<engine::GameObject> youIndication;  // optional

    // `place` counts from 0 and shows from 1; the marker shows exactly for the player's own entry. Names are
    // shown as plain text, whatever markup they hold.
    void Set(int place, const std::string& name, int points, bool isMine);
};
