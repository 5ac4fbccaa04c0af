/*
 * Passes a click on to onClick if the button is usable at that moment.
 */
#include "platform/ui/Button.h"

namespace ui {

void Button::OnPointerClick(const PointerEventData&) {
    if (IsUsable()) onClick.Invoke();
}

} // namespace ui
