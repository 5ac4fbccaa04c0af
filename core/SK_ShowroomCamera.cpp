/*
 * Places the camera on a sphere around its target after each frame. Drags and the automatic turn
 * change just the two stored angles; OnAfterFrame then limits the vertical one, builds the wanted
 * pose from both, and either jumps to it or moves part of the way.
 */
#include "core/SK_ShowroomCamera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

void SK_ShowroomCamera::OnDrag(const ui::PointerEventData& eventData) {
    // orbitX accumulates, so a single NaN added here would spoil the pose of every later frame.
    if (!std::isfinite(eventData.delta.x) || !std::isfinite(eventData.delta.y)) return;
    orbitX += eventData.delta.x * dragSpeed * kDragScale;
    orbitY -= eventData.delta.y * dragSpeed * kDragScale;
}

float SK_ShowroomCamera::ClampAngle(float angle, float min, float max) {
    if (std::isnan(angle)) return min;
    // With limits 5 and 35, an angle of 380 becomes 20 and is kept, while 400 becomes 40 and is
    // cut to 35.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void SK_ShowroomCamera::OnAfterFrame() {
    engine::Transform* centre = target.Get();
    if (!centre) {
        // A frame without a target (screens switching) skips the frame; the camera stays on duty.
        if (!_warnedNoTarget) engine::Log::Warning("Camera target not found!");
        _warnedNoTarget = true;
        return;
    }
    _warnedNoTarget = false;
    if (orbitingNow) orbitX += engine::Time::deltaTime() * orbitSpeed;
    orbitY = ClampAngle(orbitY, minY, maxY);

    const engine::Quaternion rotation = engine::Quaternion::Euler(orbitY, orbitX, 0.0f);
    // The offset lies on the local z axis, so the rotated camera looks straight at the target from
    // distance away.
    const engine::Vector3 position = rotation * engine::Vector3(0.0f, 0.0f, -distance) + centre->position();
    if (!smooth) {
        transform().SetPositionAndRotation(position, rotation);
        return;
    }
    // A 0.02 s frame covers 0.2 of the remaining way; one of 0.1 s or longer arrives at once.
    const float t = engine::Mathf::Clamp01(engine::Time::unscaledDeltaTime() * kEasingRate);
    transform().SetPositionAndRotation(engine::Vector3::Lerp(transform().position(), position, t),
                                       engine::Quaternion::Slerp(transform().rotation(), rotation, t));
}
