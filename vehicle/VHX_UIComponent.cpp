/*
 * Both getters look up on demand, so callers must handle null while the settings or the scene
 * manager is missing.
 */
#include "vehicle/VHX_UIComponent.h"

const carkit::VehicleSettings* VHX_UIComponent::VHXSettings() {
    if (!_VHXSettings) _VHXSettings = carkit::VehicleSettings::Shared();
    return _VHXSettings.get();
}

carkit::VehicleSceneManager* VHX_UIComponent::VHKSceneManager() {
    if (!_VHKSceneManager) _VHKSceneManager = carkit::VehicleSceneManager::Instance();
    return _VHKSceneManager.Get();
}
