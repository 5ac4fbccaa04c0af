/*
 * Assembles widgets on top of Node, which creates the child object and its RectTransform. The
 * other functions add components to that object and return it or the widget, so the caller can go
 * on setting it up. Captions are made with Label, on a child named "Text".
 */
#include "platform/ui/UiBuilder.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ui {

engine::GameObject& UiBuilder::Node(const std::string& name, engine::GameObject& parent) {
    auto& object = engine::GameObject::Create(name, &parent.transform());
    object.AddComponent<RectTransform>();
    return object;
}

engine::GameObject& UiBuilder::Panel(const std::string& name, engine::GameObject& parent, bool active) {
    auto& panel = Node(name, parent);
    panel.SetActive(active);
    return panel;
}

Text& UiBuilder::Label(const std::string& name, engine::GameObject& parent, std::string text, int fontSize) {
    auto& label = Node(name, parent).AddComponent<Text>(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(TextAlignment::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

Button& UiBuilder::MakeButton(const std::string& name, engine::GameObject& parent, std::string caption,
                              std::function<void()> onClick) {
    auto& object = Node(name, parent);
    object.AddComponent<Image>();
    auto& button = object.AddComponent<Button>();
    Label("Text", object, std::move(caption), 28);
    // An empty std::function is not registered, since calling one throws.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

Slider& UiBuilder::MakeSlider(const std::string& name, engine::GameObject& parent, float minValue, float maxValue,
                              bool bar) {
    auto& object = Node(name, parent);
    object.AddComponent<Image>();
    auto& slider = object.AddComponent<Slider>();
    // The wider side first, so the range never turns inside out on the way.
    if (maxValue >= slider.maxValue()) {
        // For 5..10 on a new 0..1 slider, the maximum goes to 10 first, then the minimum to 5,
        // which lifts the value from 0 to 5. The other order would pass through 5..1.
        slider.SetMaxValue(maxValue);
        slider.SetMinValue(minValue);
    } else {
        // For -5..-2, the minimum goes to -5 first, then the maximum to -2, which takes the value
        // from 0 down to -2.
        slider.SetMinValue(minValue);
        slider.SetMaxValue(maxValue);
    }
    // A bar still follows SetValue from code, as Slider does not test this flag there;
    // UiDriver::SetSlider refuses it.
    slider.SetInteractable(!bar);
    return slider;
}

InputField& UiBuilder::MakeInputField(const std::string& name, engine::GameObject& parent, int characterLimit) {
    auto& object = Node(name, parent);
    object.AddComponent<Image>();
    auto& field = object.AddComponent<InputField>();
    field.SetCharacterLimit(characterLimit);
    Label("Text", object, "", 28);
    return field;
}

} // namespace ui
