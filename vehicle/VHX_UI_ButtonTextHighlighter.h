#pragma once
#include "platform/anim/Animator.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerHoverHandler.h"
#include "platform/ui/Text.h"
#include "vehicle/VHX_UIComponent.h"

// A car-kit button's label eases toward `targetTextColor` while the pointer is over the button and
// back to its own colour afterwards; entering also replays the button's animation.
class VHX_UI_ButtonTextHighlighter final : public VHX_UIComponent, public ui::PointerHoverHandler {
public:
    engine::Color defaultTextColor = engine::Color::white();
    engine::Color targetTextColor = engine::Color::black();
    float speed = 10.0f; // share of the way a second

    bool hovering() const { return _hovering; }
    void OnPointerEnter(const ui::PointerEventData& eventData) override;
    void OnPointerExit(const ui::PointerEventData& eventData) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Rest();
    engine::Ref<ui::Text> _text;
    engine::Ref<anim::Animator> _animator;
    bool _hovering = false;
};
