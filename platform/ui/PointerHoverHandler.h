#pragma once
#include "platform/ui/PointerEventData.h"

namespace ui {

// Implemented by components that react to the pointer entering and leaving their object (hover
// highlights, info pop-ups). Like clicks, these reach every enabled handler on the object.
class PointerHoverHandler {
public:
    virtual ~PointerHoverHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;
    virtual void OnPointerExit(const PointerEventData& event) = 0;
};

} // namespace ui
