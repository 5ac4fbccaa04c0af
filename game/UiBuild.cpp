/*
 * Builds menu widgets from a few shared steps. Node makes the object with its rectangle, and the
 * other builders add an image, the control and, except for the swatch, a caption child made by
 * Label. Each returns the new component, so the caller can go on adjusting it.
 */
#include "game/UiBuild.h"

#include "core/SK_UISliderTextReader.h"
#include "core/SK_UI_ButtonTextHighlighter.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace game {

engine::GameObject& UiBuild::Node(const std::string& name, engine::GameObject& parent, bool active) {
    auto& object = engine::GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    // Done last, so an inactive node already has its rectangle when it is switched off.
    object.SetActive(active);
    return object;
}

ui::Text& UiBuild::Label(const std::string& name, engine::GameObject& parent, std::string text, int fontSize) {
    auto& label = Node(name, parent).AddComponent<ui::Text>(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(ui::TextAlignment::MiddleCenter);
    // Otherwise the caption would take the pointer from the button, toggle or slider it lies on.
    label.SetRaycastTarget(false);
    return label;
}

ui::Button& UiBuild::Button(const std::string& name, engine::GameObject& parent, std::string caption,
                            std::function<void()> onClick) {
    auto& object = Node(name, parent);
    object.AddComponent<ui::Image>();
    auto& button = object.AddComponent<ui::Button>();
    Label("Text", object, std::move(caption));
    object.AddComponent<SK_UI_ButtonTextHighlighter>();
    // An empty function is left out, because calling one throws std::bad_function_call.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

ui::Toggle& UiBuild::Toggle(const std::string& name, engine::GameObject& parent, std::string caption,
                            ui::ToggleGroup* group) {
    auto& object = Node(name, parent);
    object.AddComponent<ui::Image>();
    auto& toggle = object.AddComponent<ui::Toggle>();
    Label("Label", object, std::move(caption));
    // Without a group the toggle switches independently of others.
    if (group) toggle.SetGroup(group);
    return toggle;
}

ui::Slider& UiBuild::Slider(const std::string& name, engine::GameObject& parent, std::string caption, float min,
                            float max, bool wholeNumbers) {
    auto& object = Node(name, parent);
    object.AddComponent<ui::Image>();
    auto& slider = object.AddComponent<ui::Slider>();
    // The wider side first, so the range never turns inside out on the way.
    if (max >= slider.maxValue()) {
        // From 0 to 1 towards 10 to 20: the maximum goes to 20 first, then the minimum to 10.
        // Minimum first would give 10 to 1.
        slider.SetMaxValue(max);
        slider.SetMinValue(min);
    } else {
        // From 0 to 1 towards -5 to -1: the minimum goes to -5 first, then the maximum to -1.
        // Maximum first would give 0 to -1.
        slider.SetMinValue(min);
        slider.SetMaxValue(max);
    }
    slider.SetWholeNumbers(wholeNumbers);
    Label("Label", object, std::move(caption));
    auto& value = Node("Value", object);
    value.AddComponent<SK_UISliderTextReader>();
    // Starts empty; the reader on the parent object supplies the text.
    Label("Text", value, "");
    return slider;
}

ui::Button& UiBuild::Swatch(const std::string& name, engine::GameObject& parent, engine::Color color,
                            std::function<void()> onClick) {
    auto& object = Node(name, parent);
    // The colour is the whole content: a swatch has no caption and no text highlighter.
    object.AddComponent<ui::Image>().SetColor(color);
    auto& button = object.AddComponent<ui::Button>();
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

} // namespace game
