/*
 * Switches a tab between its selected and unselected look: background sprite, icon sprite and
 * label colour, black when selected and white otherwise. A part that is absent is skipped.
 */
#include "shell/MainTabHandler.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Orvanta {

void MainTabHandler::EnableSelection(bool isSelected) {
    if (auto* image = GetComponent<ui::Image>()) image->SetSprite(isSelected ? selectedSprite : NotSelectedSprite);
    const auto& t = transform();
    // Children count from 0, so child 1 needs at least two children.
    if (t.childCount() > 1) {
        if (auto* icon = t.GetChild(1)->gameObject().GetComponent<ui::Image>())
            icon->SetSprite(isSelected ? InnerIconSelectedSprite : InnerIconNotSelectedSprite);
    }
    if (t.childCount() > 2) {
        if (auto* label = t.GetChild(2)->gameObject().GetComponent<ui::Text>())
            label->SetColor(isSelected ? engine::Color::black() : engine::Color::white());
    }
}

} // namespace Orvanta
