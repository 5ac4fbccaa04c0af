#pragma once
#include "platform/engine/Ref.h"
#include "platform/ui/Slider.h"
#include "vehicle/VHX_UIComponent.h"

// The dashboard's gear lever: a slider whose whole value (cut toward zero) selects the automatic
// gear D, N, R or P (0 to 3) of the player's car when it changes.
class VHX_UI_DashboardSlider final : public VHX_UIComponent {
public:
    enum class ButtonType { AutomaticGear_D = 0, AutomaticGear_N = 1, AutomaticGear_R = 2, AutomaticGear_P = 3 };

    ButtonType buttonType = ButtonType::AutomaticGear_D; // not read
    engine::Ref<ui::Slider> slider;

    void OnValueChanged();
    int sliderValue() const { return _sliderValue; }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    int _sliderValue = 0;
    int _sliderValueOld = 0;
};
