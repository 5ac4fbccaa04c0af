#pragma once
#include "platform/engine/Script.h"

// Turns its object to the main camera's rotation every frame (labels that face the screen).
class SK_TextToCameraRotation final : public engine::Script {
protected:
    void OnFrame() override;
};
