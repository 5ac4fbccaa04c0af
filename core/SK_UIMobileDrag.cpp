/*
 * Forwards drag events to the first showroom camera found, searching again on a drag while the
 * reference is empty; without a camera the drag is dropped.
 */
#include "core/SK_UIMobileDrag.h"

#include "core/SK_ShowroomCamera.h"
#include "platform/engine/Engine.h"

void SK_UIMobileDrag::OnCreated() { showroomCamera = engine::Engine::FindFirst<SK_ShowroomCamera>(); }

void SK_UIMobileDrag::OnDrag(const ui::PointerEventData& eventData) {
    if (!showroomCamera) showroomCamera = engine::Engine::FindFirst<SK_ShowroomCamera>();
    if (SK_ShowroomCamera* camera = showroomCamera.Get()) camera->OnDrag(eventData);
}
