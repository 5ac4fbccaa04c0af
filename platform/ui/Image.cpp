/*
 * Limits an image's fill, so that 1.3 is stored as 1.
 */
#include "platform/ui/Image.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace ui {

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) return;
    _fillAmount = engine::Mathf::Clamp01(amount);
}

} // namespace ui
