#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

// A left-right chooser kept for the game-type choice of the menu: it holds a value and its texts,
// but stepping does nothing yet and onUpdate is never raised.
class SK_UI_HorizontalSelector final : public engine::Script {
public:
    engine::Ref<ui::Text> selectorText;
    int value = 0;
    std::vector<std::string> texts;
    ui::UiEvent<SK_UI_HorizontalSelector&> onUpdate;

    void Next() {}
    void Prev() {}
    void UpdateValue(SK_UI_HorizontalSelector& /*other*/) {}
};
