#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ui {

// A value between minValue and maxValue (rounded with wholeNumbers). Out-of-range values clamp;
// NaN and infinities are ignored with a warning.
class Slider final : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float value() const { return _value; }
    // Raises onValueChanged when the stored value changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0..1 across the range.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    // Changing the range or rounding re-clamps the value (with notification).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool value);

private:
    void Set(float value, bool notify);
    float Clamp(float value) const;

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
};

} // namespace ui
