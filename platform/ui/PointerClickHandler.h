#pragma once
#include "platform/ui/PointerEventData.h"

namespace ui {

// Implemented by components that take pointer clicks on their object. A click reaches every
// enabled handler on the hit object, whatever the interactable state of a widget beside it;
// widgets themselves act only while they are interactable.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

} // namespace ui
