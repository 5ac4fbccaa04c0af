#pragma once
#include "platform/engine/Script.h"

#include <string>

namespace Orvanta {

// One tab of the main menu's tab group. Its object carries an image and a button; child 1 carries the
// icon image and child 2 the label text.
class MainTabHandler final : public engine::Script {
public:
    // ---- scene data: sprite asset names
    std::string selectedSprite;
    std::string NotSelectedSprite;
    std::string InnerIconSelectedSprite;
    std::string InnerIconNotSelectedSprite;

    void EnableSelection(bool isSelected);
};

} // namespace Orvanta
