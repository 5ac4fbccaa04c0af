#pragma once
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <memory>

// Base of the widgets that work beside the car kit: the package's settings and scene manager,
// cached once found and asked for again while missing.
class VHX_UIComponent : public engine::Script {
public:
    const carkit::VehicleSettings* VHXSettings();
    carkit::VehicleSceneManager* VHKSceneManager();

private:
    std::shared_ptr<const carkit::VehicleSettings> _VHXSettings;
    engine::Ref<carkit::VehicleSceneManager> _VHKSceneManager;
};
