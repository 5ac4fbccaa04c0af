/*
 * Passes a gear choice to the scene manager's active player car and refuses it unless that car's
 * transmission type is AutomaticDNRP.
 */
#include "platform/carkit/VehicleInputManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"

namespace carkit {

bool VehicleInputManager::SelectAutomaticGear(GearState state) {
    VehicleSceneManager* scene = VehicleSceneManager::Instance();
    CarController* car = scene ? scene->activePlayerVehicle() : nullptr;
    if (!car || car->gearbox.transmissionType != TransmissionType::AutomaticDNRP) return false;
    car->gearbox.SetGearState(state);
    return true;
}

} // namespace carkit
