/*
 * Polls the slider each frame and, when its whole value differs from the last frame's, asks the
 * input manager for the matching gear.
 */
#include "vehicle/VHX_UI_DashboardSlider.h"

#include <cmath>
#include "platform/carkit/VehicleInputManager.h"
#include "platform/engine/GameObject.h"

void VHX_UI_DashboardSlider::OnCreated() {
    if (!slider) slider = GetComponent<ui::Slider>();
    // Both values start equal, so the slider's initial position does not select a gear.
    if (const ui::Slider* s = slider.Get()) _sliderValue = _sliderValueOld = static_cast<int>(std::trunc(s->value()));
}

void VHX_UI_DashboardSlider::OnFrame() {
    const ui::Slider* s = slider.Get();
    if (!s) return;
    _sliderValue = static_cast<int>(std::trunc(s->value()));
    if (_sliderValue != _sliderValueOld) OnValueChanged();
    _sliderValueOld = _sliderValue;
}

void VHX_UI_DashboardSlider::OnValueChanged() {
    static constexpr carkit::GearState kGears[] = {carkit::GearState::Drive, carkit::GearState::Neutral,
                                                   carkit::GearState::Reverse, carkit::GearState::Park};
    // Guards the table index; 2.9 is cut to 2 and selects Reverse, while 4 selects nothing.
    if (_sliderValue < 0 || _sliderValue > 3) return;
    (void)carkit::VehicleInputManager::SelectAutomaticGear(kGears[_sliderValue]);
}
