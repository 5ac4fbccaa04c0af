#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace carkit {

// The package's user interface in a scene: the panels its props and widgets open.
class VehicleUIManager final : public engine::Script {
public:
    engine::Ref<engine::GameObject> customizationPanel; // none when the scene has no customization

    // The first one in the loaded scenes, or null.
    static VehicleUIManager* Find();
};

} // namespace carkit
