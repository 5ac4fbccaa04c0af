#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/DragHandler.h"

class SK_ShowroomCamera;

// The showroom's drag area: hands every drag on its element to the showroom camera.
class SK_UIMobileDrag final : public engine::Script, public ui::DragHandler {
public:
    void OnDrag(const ui::PointerEventData& eventData) override;

protected:
    void OnCreated() override;

private:
    engine::Ref<SK_ShowroomCamera> showroomCamera;
};
