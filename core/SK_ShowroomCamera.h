#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/ui/PointerEventData.h"

// On the main menu's main camera: orbits the shown car (or the on-foot character while its screen is
// open), turning by itself and by the player's drags, and glides to a new target. Main thread only.
class SK_ShowroomCamera final : public engine::Script {
public:
    static constexpr float kDragScale = 0.02f;  // degrees per pixel per unit of dragSpeed
    static constexpr float kEasingRate = 10.0f; // per second of unscaled time

    engine::Ref<engine::Transform> target;
    float distance = 8.0f;       // m from the target
    bool orbitingNow = true;
    float orbitSpeed = 5.0f;     // degrees per second
    bool smooth = true;
    float smoothingFactor = 5.0f; // kept with the camera; the easing rate is kEasingRate
    float minY = 5.0f;           // degrees
    float maxY = 35.0f;          // degrees
    float dragSpeed = 10.0f;
    float orbitX = 0.0f;         // degrees, horizontal
    float orbitY = 0.0f;         // degrees, vertical

    void ToggleAutoRotation(bool state) { orbitingNow = state; }
    // A drag of the showroom area turns the orbit: right turns right, up tilts up.
    void OnDrag(const ui::PointerEventData& eventData);
    // 360 added below -360 and taken off above 360 (once each), then clamped to [min, max]; NaN
    // gives min.
    static float ClampAngle(float angle, float min, float max);

protected:
    void OnAfterFrame() override;

private:
    bool _warnedNoTarget = false;
};
