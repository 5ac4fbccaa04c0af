#pragma once
#include "platform/engine/Ref.h"
#include "platform/ui/PointerClickHandler.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ui {

class ToggleGroup;

// An on/off switch, optionally one of a group. A pointer click flips it while usable.
class Toggle final : public Selectable, public PointerClickHandler {
public:
    UiEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const;
    // Joins a group (null leaves it); a toggle that is on switches the group's others off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEventData& event) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    bool GroupApplies() const;

    bool _isOn = false;
    engine::Ref<ToggleGroup> _group;
};

} // namespace ui
