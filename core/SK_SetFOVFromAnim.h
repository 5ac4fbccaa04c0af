#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/render/Camera.h"

// Copies the field of view of the camera on its own object (which an animation drives) to a camera
// at or below this object every frame.
class SK_SetFOVFromAnim final : public engine::Script {
public:
    engine::Ref<render::Camera> targetCamera;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    engine::Ref<render::Camera> animCamera;
};
