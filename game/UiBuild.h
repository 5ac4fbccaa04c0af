#pragma once
#include "platform/engine/Color.h"

#include <functional>
#include <string>

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Slider;
class Text;
class Toggle;
class ToggleGroup;
} // namespace ui

namespace game {

// Small builders of menu widgets: each makes one object under `parent` with a layout rectangle, so
// scene builders read as the screen's outline. Labels are no pointer targets, so a pointer over a
// label reaches the widget behind it.
class UiBuild {
public:
    UiBuild() = delete;

    static engine::GameObject& Node(const std::string& name, engine::GameObject& parent, bool active = true);
    static ui::Text& Label(const std::string& name, engine::GameObject& parent, std::string text, int fontSize = 28);
    // A button with its caption on the child "Text", highlighted while the pointer is over it.
    static ui::Button& Button(const std::string& name, engine::GameObject& parent, std::string caption,
                              std::function<void()> onClick = {});
    // A toggle with its caption; in `group` when one is given.
    static ui::Toggle& Toggle(const std::string& name, engine::GameObject& parent, std::string caption,
                              ui::ToggleGroup* group = nullptr);
    // A slider over [min, max] with its caption and a "Value" label that reads it out.
    static ui::Slider& Slider(const std::string& name, engine::GameObject& parent, std::string caption, float min,
                              float max, bool wholeNumbers);
    // A button with a coloured swatch image (paint and colour choices).
    static ui::Button& Swatch(const std::string& name, engine::GameObject& parent, engine::Color color,
                              std::function<void()> onClick = {});
};

} // namespace game
