#pragma once
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace ui {

class Button;
class InputField;
class Slider;
class Text;

// Builds the usual widgets of a screen in code, each on a new child object with a RectTransform.
class UiBuilder {
public:
    UiBuilder() = delete;

    static engine::GameObject& Node(const std::string& name, engine::GameObject& parent);
    static engine::GameObject& Panel(const std::string& name, engine::GameObject& parent, bool active);
    // A label that lets the pointer through to what lies behind it.
    static Text& Label(const std::string& name, engine::GameObject& parent, std::string text, int fontSize = 32);
    // A button with an image and its caption on the child "Text".
    static Button& MakeButton(const std::string& name, engine::GameObject& parent, std::string caption,
                              std::function<void()> onClick = {});
    // A slider over [minValue, maxValue]; a bar (not interactable) when `bar`.
    static Slider& MakeSlider(const std::string& name, engine::GameObject& parent, float minValue, float maxValue,
                              bool bar);
    static InputField& MakeInputField(const std::string& name, engine::GameObject& parent, int characterLimit);
};

} // namespace ui
