#pragma once
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace ui {
class Text;
}

namespace Orvanta {

class TextExtensions {
public:
    TextExtensions() = delete;

    // Counts the label from startValue to targetValue over `duration` seconds; the label shows the value
    // rounded down to a whole number. With scaleEffect, at the end the label grows to 1.2 over 0.3 s and
    // shrinks back to 1 over 0.3 s. Returns the count.
    static tween::Tween AnimateNumberChange(ui::Text& label, float startValue, float targetValue, float duration,
                                            tween::Ease ease, bool scaleEffect);
};

} // namespace Orvanta
