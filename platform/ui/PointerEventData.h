#pragma once
#include "platform/engine/Vector2.h"

namespace ui {

// What a pointer event tells its handlers. Positions in screen pixels.
struct PointerEventData {
    engine::Vector2 position;
    engine::Vector2 delta;   // movement since the last event (drags)
    int clickCount = 1;
};

} // namespace ui
