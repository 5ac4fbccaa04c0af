#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/PointerHoverHandler.h"
#include "platform/ui/Text.h"

// Eases a button's label toward a highlight colour while the pointer is over the button and back
// to its own colour afterwards. Without a label it switches itself off.
class SK_UI_ButtonTextHighlighter final : public engine::Script, public ui::PointerHoverHandler {
public:
    static constexpr float kRate = 5.0f; // per second of scaled time

    engine::Ref<ui::Text> text;                            // the first label below when not set
    engine::Color defaultTextColor = engine::Color::white(); // the label's own colour, taken when created
    engine::Color targetTextColor = engine::Color::black();
    bool hovering = false;

    void OnPointerEnter(const ui::PointerEventData& eventData) override;
    void OnPointerExit(const ui::PointerEventData& eventData) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Rest();
};
