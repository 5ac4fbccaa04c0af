/*
 * Decides whether a widget can be used by combining its own flag with the state of its object,
 * canvas and canvas groups, asked afresh on every call.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace ui {

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::AllowsInteraction(gameObject()); }

bool Selectable::IsUsable() const {
    return isActiveAndEnabled() && IsInteractable() && Canvas::IsDrawnOnCanvas(gameObject()) &&
           CanvasGroup::AllowsRaycasts(gameObject());
}

} // namespace ui
