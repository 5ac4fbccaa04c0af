#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/CanvasGroup.h"

// Fades a canvas group in over one second every time its object is enabled.
class SK_UIFade final : public engine::Script {
public:
    // ---- scene data
    engine::Ref<ui::CanvasGroup> canvasGroup; // the group on this object when not set

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Routine FadeIn();
};
