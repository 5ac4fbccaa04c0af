#pragma once
#include "platform/engine/Behaviour.h"

namespace engine {
class GameObject;
}

namespace ui {

// Fades and gates a subtree: a group that is not interactable makes every widget below it
// non-interactable, and one that does not block raycasts lets no pointer reach below it.
// A disabled group has no effect; ignoreParentGroups stops the walk up at this group.
class CanvasGroup final : public engine::Behaviour {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float alpha);  // clamped to 0..1; NaN is ignored
    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

    // Whether the groups on the object and its parents let widgets there be used.
    static bool AllowsInteraction(const engine::GameObject& object);
    // Whether the groups on the object and its parents let a pointer reach it.
    static bool AllowsRaycasts(const engine::GameObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace ui
