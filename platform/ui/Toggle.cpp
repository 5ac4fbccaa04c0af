/*
 * Switches a toggle and keeps its group in step: the state is stored, the group turns the others
 * off, then this toggle's listeners are told. Group rules apply while both group and toggle are
 * active and enabled.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace ui {

ToggleGroup* Toggle::group() const { return _group.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) old->Unregister(*this);
    _group = group;
    if (!group) return;
    group->Register(*this);
    if (_isOn && GroupApplies()) group->NotifyToggleOn(*this, true);
}

bool Toggle::GroupApplies() const {
    ToggleGroup* g = _group.Get();
    return g && g->isActiveAndEnabled() && isActiveAndEnabled();
}

void Toggle::Set(bool value, bool notify) {
    if (value == _isOn) return;
    // The last toggle on in a group that needs one stays on.
    if (!value && GroupApplies() && !_group->allowSwitchOff() && !_group->AnyOtherOn(*this)) return;
    // Stored before the group is told: the previous toggle may switch off under the test above
    // because this one already counts as on.
    _isOn = value;
    // Listeners of the other toggles may destroy this one, so the handle is tested before its own
    // event.
    engine::Ref<Toggle> alive(this);
    if (value && GroupApplies()) _group->NotifyToggleOn(*this, notify);
    if (notify && alive) onValueChanged.Invoke(_isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsUsable()) SetIsOn(!_isOn);
}

} // namespace ui
