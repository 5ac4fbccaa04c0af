#pragma once
#include "platform/engine/Behaviour.h"

namespace ui {

// Base of the widgets a player uses (buttons, toggles, sliders, input fields).
class Selectable : public engine::Behaviour {
public:
    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    // Its own flag and every canvas group above it allow use.
    bool IsInteractable() const;
    // What a player needs to use it: object active in the hierarchy, component enabled,
    // interactable, and drawn on an enabled canvas that lets the pointer through.
    bool IsUsable() const;

protected:
    Selectable() = default;

private:
    bool _interactable = true;
};

} // namespace ui
