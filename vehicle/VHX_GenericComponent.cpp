/*
 * Fetches the shared settings and scene manager on demand and keeps them between calls.
 */
#include "vehicle/VHX_GenericComponent.h"

#include "vehicle/VHX_GroundMaterials.h"

const carkit::VehicleSettings* VHX_GenericComponent::VHXSettings() {
    // Holding the shared pointer keeps the returned raw one valid while this component lives.
    if (!_VHXSettings) _VHXSettings = carkit::VehicleSettings::Shared();
    return _VHXSettings.get();
}

const VHX_GroundMaterials* VHX_GenericComponent::VHXGroundMaterials() const { return VHX_GroundMaterials::Instance(); }

carkit::VehicleSceneManager* VHX_GenericComponent::VHKSceneManager() {
    if (!_VHKSceneManager) _VHKSceneManager = carkit::VehicleSceneManager::Instance();
    return _VHKSceneManager.Get();
}
