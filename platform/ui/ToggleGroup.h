#pragma once
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ui {

class Toggle;

// Keeps at most one of its toggles on. Without allowSwitchOff the last toggle on cannot be
// switched off by the player.
class ToggleGroup final : public engine::Behaviour {
public:
    bool allowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool value) { _allowSwitchOff = value; }

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
    std::vector<Toggle*> Toggles() const;        // every live member

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Switches every other member off, notifying them when `notify`.
    void NotifyToggleOn(Toggle& toggle, bool notify);
    bool AnyOtherOn(const Toggle& toggle) const;

    bool _allowSwitchOff = false;
    std::vector<engine::Ref<Toggle>> _toggles;
};

} // namespace ui
