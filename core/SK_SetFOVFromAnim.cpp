/*
 * Looks up its own camera when enabled, then mirrors that camera's field of view each frame.
 */
#include "core/SK_SetFOVFromAnim.h"

#include "platform/engine/GameObject.h"

void SK_SetFOVFromAnim::OnEnabled() { animCamera = GetComponent<render::Camera>(); }

void SK_SetFOVFromAnim::OnFrame() {
    render::Camera* own = animCamera.Get();
    render::Camera* target = targetCamera.Get();
    if (!own || !target) return;
    const engine::Transform& at = target->transform();
    // A target outside this object's subtree is left alone.
    if (&at != &transform() && !at.IsChildOf(transform())) return;
    target->fieldOfView = own->fieldOfView;
}
