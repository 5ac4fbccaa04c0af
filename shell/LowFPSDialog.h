#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEvent.h"

namespace Orvanta {

// A dialog whose one button opens the options screen of the current scene (main menu or gameplay HUD).
class LowFPSDialog final : public engine::Script {
public:
    // ---- scene data
    engine::Ref<ui::Button> _openSettingsButton;

    void OnOpenSettingsButtonClicked();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    ui::UiEvent<>::Id _listener = 0;
};

} // namespace Orvanta
