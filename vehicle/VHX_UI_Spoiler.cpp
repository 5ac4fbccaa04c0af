/*
 * A click follows the active player vehicle to its customizer and spoiler manager and requests the
 * spoiler at `index`; a missing link makes it do nothing.
 */
#include "vehicle/VHX_UI_Spoiler.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/SpoilerManager.h"
#include "vehicle/VHX_Customizer.h"

void VHX_UI_Spoiler::OnClick() {
    carkit::VehicleSceneManager* scene = VHKSceneManager();
    carkit::CarController* car = scene ? scene->activePlayerVehicle() : nullptr;
    VHX_Customizer* customizer = car ? car->FindPart<VHX_Customizer>() : nullptr;
    if (carkit::SpoilerManager* spoilers = customizer ? customizer->SpoilerManager() : nullptr)
        (void)spoilers->Upgrade(index);
}
