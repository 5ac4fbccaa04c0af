#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace ui {

// A choice of one of its options by index; a value outside the options is clamped to them.
class Dropdown final : public Selectable {
public:
    std::vector<std::string> options;
    UiEvent<int> onValueChanged;

    int value() const { return _value; }
    // Raises onValueChanged when the stored value changes.
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }

private:
    void Set(int value, bool notify) {
        if (!options.empty()) value = value < 0 ? 0 : value >= static_cast<int>(options.size()) ? static_cast<int>(options.size()) - 1 : value;
        if (value == _value) return;
        _value = value;
        if (notify) onValueChanged.Invoke(_value);
    }
    int _value = 0;
};

} // namespace ui
