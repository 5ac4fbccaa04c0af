#include "game/UiBuild.h"

#include "core/SK_UISliderTextReader.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiBuilder.h"

namespace game {

ui::Toggle& UiBuild::Toggle(const std::string& name, engine::GameObject& parent, std::string caption,
                            ui::ToggleGroup* group) {
    auto& object = ui::UiBuilder::Node(name, parent);
    object.AddComponent<ui::Image>();
    auto& toggle = object.AddComponent<ui::Toggle>();
    ui::UiBuilder::Label("Label", object, std::move(caption), 28);
    if (group) toggle.SetGroup(group);
    return toggle;
}

ui::Slider& UiBuild::Slider(const std::string& name, engine::GameObject& parent, std::string caption, float min,
                            float max, bool wholeNumbers) {
    ui::Slider& slider = ui::UiBuilder::MakeSlider(name, parent, min, max, false);
    slider.SetWholeNumbers(wholeNumbers);
    engine::GameObject& object = slider.gameObject();
    ui::UiBuilder::Label("Label", object, std::move(caption), 28);
    auto& value = ui::UiBuilder::Node("Value", object);
    value.AddComponent<SK_UISliderTextReader>();
    ui::UiBuilder::Label("Text", value, "", 28);
    return slider;
}

ui::Button& UiBuild::Swatch(const std::string& name, engine::GameObject& parent, engine::Color color,
                            std::function<void()> onClick) {
    auto& object = ui::UiBuilder::Node(name, parent);
    object.AddComponent<ui::Image>().SetColor(color);
    auto& button = object.AddComponent<ui::Button>();
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

} // namespace game
