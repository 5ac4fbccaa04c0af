#pragma once
#include "platform/ui/PointerEventData.h"

namespace ui {

// Implemented by components that follow a pointer dragged across their object (the showroom's
// orbit area). Each drag event carries the movement since the previous one in `delta`.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

} // namespace ui
