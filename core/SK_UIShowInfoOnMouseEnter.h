#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/PointerHoverHandler.h"

// An info pop-up that follows the pointer while it is over the component's element, beside the
// pointer, on whichever side keeps it on the screen.
class SK_UIShowInfoOnMouseEnter final : public engine::Script, public ui::PointerHoverHandler {
public:
    engine::Ref<engine::GameObject> info; // the pop-up
    float offsetX = 135.0f;               // pixels from the pointer
    float offsetY = -50.0f;

    void OnPointerEnter(const ui::PointerEventData& eventData) override;
    void OnPointerExit(const ui::PointerEventData& eventData) override;

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
};
