#pragma once
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <memory>

class VHX_GroundMaterials;

// Base of the scene props that work beside the car kit. Each accessor returns its cached object;
// while the cache is empty it asks the shared instance again, so a missing one is found once it exists.
class VHX_GenericComponent : public engine::Script {
public:
    const carkit::VehicleSettings* VHXSettings();
    // The shared ground table keeps itself; it is read through rather than held here, so a
    // replaced table is never read after it is gone.
    const VHX_GroundMaterials* VHXGroundMaterials() const;
    carkit::VehicleSceneManager* VHKSceneManager();

private:
    std::shared_ptr<const carkit::VehicleSettings> _VHXSettings;
    engine::Ref<carkit::VehicleSceneManager> _VHKSceneManager;
};
