/*
 * Finds the car being worked on and the parts that belong to it. Nothing is stored between calls,
 * so each one looks everything up again. Car picks the car, Customizer and Upgrades start from its
 * answer and pass it to the lookups that take a given car, and a link missing along the way comes
 * out as null.
 */
#include "core/SK_ShownCar.h"

#include "core/SK_MainMenuManager.h"
#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

carkit::CarController* SK_ShownCar::Car() {
    // While a menu exists it alone decides: with no shown car the answer is null, not the active
    // vehicle.
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) {
        SK_PlayerManager* shown = menu->currentPlayerCar.Get();
        return shown ? shown->CarController() : nullptr;
    }
    carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance();
    return vehicles ? vehicles->activePlayerVehicle() : nullptr;
}

SK_PlayerManager* SK_ShownCar::Scorer() {
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) return menu->currentPlayerCar.Get();
    carkit::CarController* car = Car();
    return car ? car->GetComponent<SK_PlayerManager>() : nullptr;
}

VHX_Customizer* SK_ShownCar::Customizer() {
    carkit::CarController* car = Car();
    return car ? CustomizerOf(*car) : nullptr;
}

VHX_VehicleUpgrade_UpgradeManager* SK_ShownCar::Upgrades() {
    carkit::CarController* car = Car();
    return car ? UpgradesOf(*car) : nullptr;
}

VHX_Customizer* SK_ShownCar::CustomizerOf(const carkit::CarController& car) {
    return car.gameObject().GetComponentInChildren<VHX_Customizer>(true);
}

VHX_VehicleUpgrade_UpgradeManager* SK_ShownCar::UpgradesOf(const carkit::CarController& car) {
    VHX_Customizer* customizer = CustomizerOf(car);
    // An upgrade manager of another type also gives null, through the cast.
    return customizer ? dynamic_cast<VHX_VehicleUpgrade_UpgradeManager*>(customizer->UpgradeManager()) : nullptr;
}
