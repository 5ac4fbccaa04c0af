#pragma once
#include "platform/engine/Ref.h"
#include "platform/ui/Dropdown.h"
#include "vehicle/VHX_UIComponent.h"

// A dropdown that pauses all sound (value 1) or lets it play (any other value).
class VHX_UI_SetAudio final : public VHX_UIComponent {
public:
    void SetAudio(const ui::Dropdown& dropdown);

protected:
    void OnEnabled() override;

private:
    engine::Ref<ui::Dropdown> dropdown;
};
