/*
 * Sends value changes through Set, which refuses non-finite input, clamps, and raises the event
 * when the stored value differs. The range and rounding setters feed the current value back
 * through it, so a new limit takes effect at once.
 */
#include "platform/ui/Slider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace ui {

float Slider::Clamp(float value) const {
    // Sorted because std::clamp is undefined when lo exceeds hi, which can happen while the two
    // limits are changed one after the other.
    float lo = std::min(_minValue, _maxValue);
    float hi = std::max(_minValue, _maxValue);
    value = std::clamp(value, lo, hi);
    return _wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    if (!std::isfinite(value)) {
        engine::Log::Warning("Slider " + gameObject().name() + " ignored a value that is not a number");
        return;
    }
    float clamped = Clamp(value);
    if (clamped == _value) return;
    // Stored before the event, so a listener that reads value() gets the new one.
    _value = clamped;
    if (notify) onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const { return engine::Mathf::InverseLerp(_minValue, _maxValue, _value); }

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(engine::Mathf::Lerp(_minValue, _maxValue, t));
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    _minValue = v;
    SetValue(_value);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    _maxValue = v;
    SetValue(_value);
}

void Slider::SetWholeNumbers(bool value) {
    _wholeNumbers = value;
    SetValue(_value);
}

} // namespace ui
