/*
 * Pointer events only set `hovering`; the frame update eases the label's colour toward the
 * matching goal. Enabling and disabling both reset the label through Rest.
 */
#include "core/SK_UI_ButtonTextHighlighter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

void SK_UI_ButtonTextHighlighter::OnCreated() {
    if (!text) text = gameObject().GetComponentInChildren<ui::Text>(true);
    if (!text) {
        SetEnabled(false);
        return;
    }
    // Has to be read before Rest first runs, as Rest paints the label with this colour.
    defaultTextColor = text->color();
}

// Shown plain at once: a button hidden while hovered comes back without the highlight.
void SK_UI_ButtonTextHighlighter::Rest() {
    hovering = false;
    if (text) text->SetColor(defaultTextColor);
}

void SK_UI_ButtonTextHighlighter::OnEnabled() { Rest(); }
void SK_UI_ButtonTextHighlighter::OnDisabled() { Rest(); }

void SK_UI_ButtonTextHighlighter::OnPointerEnter(const ui::PointerEventData&) { hovering = true; }
void SK_UI_ButtonTextHighlighter::OnPointerExit(const ui::PointerEventData&) { hovering = false; }

void SK_UI_ButtonTextHighlighter::OnFrame() {
    if (!text) {
        SetEnabled(false);
        return;
    }
    const engine::Color goal = hovering ? targetTextColor : defaultTextColor;
    // Starting from the label's present colour lets a pointer that leaves midway turn the fade
    // around without a jump.
    const engine::Color now = text->color();
    // From 0.2 seconds per frame on, t is held at 1, so the colour lands on the goal instead of
    // passing it.
    const float t = engine::Mathf::Clamp01(kRate * engine::Time::deltaTime());
    text->SetColor({now.r + (goal.r - now.r) * t, now.g + (goal.g - now.g) * t, now.b + (goal.b - now.b) * t,
                    now.a + (goal.a - now.a) * t});
}
