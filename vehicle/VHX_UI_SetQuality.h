#pragma once
#include "platform/engine/Ref.h"
#include "platform/ui/Dropdown.h"
#include "vehicle/VHX_UIComponent.h"

// A dropdown of the quality levels; choosing one applies it, the costly changes included.
class VHX_UI_SetQuality final : public VHX_UIComponent {
public:
    void SetQualityLevel(const ui::Dropdown& dropdown);

protected:
    void OnEnabled() override;

private:
    engine::Ref<ui::Dropdown> dropdown;
};
