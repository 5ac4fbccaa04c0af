/*
 * Enabling the object starts a coroutine that sets alpha to 0, eases it toward 1 for one scaled
 * second and then pins it at 1; disabling stops it midway.
 */
#include "core/SK_UIFade.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

void SK_UIFade::OnCreated() {
    if (!canvasGroup) canvasGroup = GetComponent<ui::CanvasGroup>();
}

void SK_UIFade::OnEnabled() { StartRoutine(FadeIn()); }

// A fade cut short keeps its alpha; the next enable starts again from 0.
void SK_UIFade::OnDisabled() { StopAllRoutines(); }

engine::Routine SK_UIFade::FadeIn() {
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
    float timer = 1.0f; // seconds, scaled time
    while (timer > 0.0f) {
        const float dt = engine::Time::deltaTime();
        timer -= dt;
        if (canvasGroup) {
            const float alpha = canvasGroup->alpha();
            // Closes 5 * dt of the remaining gap: at dt 0.02 alpha goes 0, 0.1, 0.19.
            canvasGroup->SetAlpha(alpha + (1.0f - alpha) * engine::Mathf::Clamp01(5.0f * dt));
        }
        co_await engine::NextFrame();
    }
    // The easing slows as it nears 1, so the end value is set outright.
    if (canvasGroup) canvasGroup->SetAlpha(1.0f);
}
