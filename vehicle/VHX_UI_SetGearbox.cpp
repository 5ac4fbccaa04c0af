/*
 * The dropdown is refreshed from the player's car on enable and on vehicle changes, and a choice
 * is written straight to that car's gearbox. The car is looked up anew each time, since the active
 * one can change in between.
 */
#include "vehicle/VHX_UI_SetGearbox.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Dropdown.h"

namespace {

carkit::CarController* PlayerCar(VHX_UIComponent& widget) {
    carkit::VehicleSceneManager* scene = widget.VHKSceneManager();
    return scene ? scene->activePlayerVehicle() : nullptr;
}

} // namespace

void VHX_UI_SetGearbox::OnCreated() {
    // The handler captures `this`, so the subscription must not outlive the widget; OnDestroyed
    // ends it.
    _vehicleChangedId = carkit::CarController::OnVehicleChanged.Subscribe(
        [this](carkit::CarController& car) { OnVehicleChanged(car); });
}

void VHX_UI_SetGearbox::OnDestroyed() { carkit::CarController::OnVehicleChanged.Unsubscribe(_vehicleChangedId); }

// The enable step that follows takes the player's car again, whichever car was given.
void VHX_UI_SetGearbox::OnVehicleChanged(carkit::CarController& car) {
    _currentCarController = &car;
    OnEnabled();
}

void VHX_UI_SetGearbox::OnEnabled() {
    _currentCarController = PlayerCar(*this);
    const carkit::CarController* car = _currentCarController.Get();
    ui::Dropdown* dropdown = GetComponent<ui::Dropdown>();
    // The enumerator's number is the dropdown's index; setting it without notifying keeps a
    // refresh from counting as a choice.
    if (car && dropdown) dropdown->SetValueWithoutNotify(static_cast<int>(car->gearbox.transmissionType));
}

void VHX_UI_SetGearbox::GetGearbox(int index) {
    _currentCarController = PlayerCar(*this);
    carkit::CarController* car = _currentCarController.Get();
    // Keeps the cast below to the three listed types.
    if (!car || index < 0 || index > 2) return;
    car->gearbox.transmissionType = static_cast<carkit::TransmissionType>(index);
}
