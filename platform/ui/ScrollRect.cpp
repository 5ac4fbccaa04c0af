/*
 * Keeps the stored scroll position within 0..1: 1.7 is stored as 1, and NaN leaves it alone.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace ui {

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    if (std::isnan(position)) return;
    _verticalPosition = engine::Mathf::Clamp01(position);
}

} // namespace ui
