#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/render/Camera.h"

// Turns its object to the main camera's rotation every frame (labels that face the screen).
class SK_TextToCameraRotation final : public engine::Script {
protected:
    void OnFrame() override;

private:
    engine::Ref<render::Camera> _camera; // the main camera, looked up again only once it is not
};
