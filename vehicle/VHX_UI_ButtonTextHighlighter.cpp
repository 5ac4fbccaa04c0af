/*
 * The label's colour at creation becomes the resting colour; pointer events only flip a flag, and
 * the frame step moves the label toward the colour that flag selects.
 */
#include "vehicle/VHX_UI_ButtonTextHighlighter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

void VHX_UI_ButtonTextHighlighter::OnCreated() {
    _text = gameObject().GetComponentInChildren<ui::Text>(true);
    _animator = gameObject().GetComponentInChildren<anim::Animator>(true);
    if (const ui::Text* text = _text.Get()) defaultTextColor = text->color();
}

// Runs on enable and disable, so a button hidden under the pointer does not come back still
// highlighted.
void VHX_UI_ButtonTextHighlighter::Rest() {
    _hovering = false;
    if (ui::Text* text = _text.Get()) text->SetColor(defaultTextColor);
}

void VHX_UI_ButtonTextHighlighter::OnEnabled() { Rest(); }
void VHX_UI_ButtonTextHighlighter::OnDisabled() { Rest(); }

void VHX_UI_ButtonTextHighlighter::OnPointerEnter(const ui::PointerEventData&) {
    _hovering = true;
    if (anim::Animator* animator = _animator.Get()) animator->Play(0);
}

void VHX_UI_ButtonTextHighlighter::OnPointerExit(const ui::PointerEventData&) { _hovering = false; }

void VHX_UI_ButtonTextHighlighter::OnFrame() {
    ui::Text* text = _text.Get();
    if (!text) return;
    const engine::Color goal = _hovering ? targetTextColor : defaultTextColor;
    // At speed 10 a 20 ms frame covers 0.2 of what remains; the clamp stops frames over 0.1 s from
    // overshooting.
    text->SetColor(engine::Color::Lerp(text->color(), goal, engine::Mathf::Clamp01(engine::Time::deltaTime() * speed)));
}
