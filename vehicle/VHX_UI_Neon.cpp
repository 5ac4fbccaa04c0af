/*
 * Goes from the active player vehicle to its customizer and neon manager, and does nothing when
 * one of them is missing.
 */
#include "vehicle/VHX_UI_Neon.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/NeonManager.h"
#include "vehicle/VHX_Customizer.h"

void VHX_UI_Neon::Upgrade() {
    carkit::VehicleSceneManager* scene = VHKSceneManager();
    carkit::CarController* car = scene ? scene->activePlayerVehicle() : nullptr;
    VHX_Customizer* customizer = car ? car->FindPart<VHX_Customizer>() : nullptr;
    if (carkit::NeonManager* neons = customizer ? customizer->NeonManager() : nullptr) (void)neons->Upgrade(material);
}
