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
class Toggle;
class ToggleGroup;
} // namespace ui

namespace game {

// The menu widgets the garage and the options add to ui::UiBuilder's: each makes one object under
// `parent` with a layout rectangle.
class UiBuild {
public:
    UiBuild() = delete;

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
