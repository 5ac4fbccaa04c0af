/*
 * Turns the tank's amount into states and events. Read copies the amount and updates the empty and
 * full flags; the frame update and Refill both call it, raise events from what changed, and then
 * let UpdateWarning report a new warning level.
 */
#include "core/VehicleFuelController.h"

#include "platform/engine/GameObject.h"
#include "vehicle/VHX_FuelTank.h"

namespace Orvanta {

std::string_view FuelTankWarningName(FuelTankWarningType type) {
    switch (type) {
    case FuelTankWarningType::TankIsFull: return "TankIsFull";
    case FuelTankWarningType::TankIsHalfFull: return "TankIsHalfFull";
    case FuelTankWarningType::TankIsAboutToBeEmpty: return "TankIsAboutToBeEmpty";
    case FuelTankWarningType::TankIsEmpty: return "TankIsEmpty";
    }
    return "";
}

void VehicleFuelController::OnCreated() {
    _fuelTank = gameObject().GetComponentInChildren<VHX_FuelTank>(true);
    if (const VHX_FuelTank* tank = _fuelTank.Get()) _fuelFullCapacity = _currentFuel = tank->fuelTankCapacity;
}

bool VehicleFuelController::Read() {
    // Callers must have checked the tank first; it is used here without a test.
    const VHX_FuelTank* tank = _fuelTank.Get();
    const bool wasEmpty = _isFuelTankEmpty;
    _currentFuel = tank->fuelTankCapacity;
    _isFuelTankEmpty = _currentFuel <= 0.0f;
    _isFuelTankFull = _currentFuel >= _fuelFullCapacity - FuelThreshold;
    return wasEmpty && !_isFuelTankEmpty;
}

void VehicleFuelController::OnFrame() {
    if (!_fuelTank) return;
    // Saved before Read overwrites the flag, so the empty event is raised once per emptying.
    const bool wasEmpty = _isFuelTankEmpty;
    const bool refilled = Read();
    if (_isFuelTankEmpty && !wasEmpty)
        OnFuelTankEmptyEvent.Raise();
    else if (refilled)
        OnFuelTankReFilledEvent.Raise();
    UpdateWarning();
}

void VehicleFuelController::UpdateWarning() {
    // With a full amount of 60: from 59.95 full, from 30.05 half full, above 0.05 about to be
    // empty, otherwise empty.
    FuelTankWarningType type;
    if (_isFuelTankFull)
        type = FuelTankWarningType::TankIsFull;
    else if (_currentFuel >= FuelThreshold + _fuelFullCapacity / 2.0f)
        type = FuelTankWarningType::TankIsHalfFull;
    else if (_currentFuel > FuelThreshold)
        type = FuelTankWarningType::TankIsAboutToBeEmpty;
    else
        type = FuelTankWarningType::TankIsEmpty;
    // The last type starts as TankIsFull, so a tank that begins full raises no warning.
    if (type == _lastWarningType) return;
    _lastWarningType = type;
    OnFuelTankWarningEvent.Raise(type);
}

void VehicleFuelController::Refill(float amountOfFuel) {
    VHX_FuelTank* tank = _fuelTank.Get();
    if (!tank || _isFuelTankFull) return;
    tank->Refill(amountOfFuel);
    // Read clears the empty flag here, so the next frame does not raise the refill event a second
    // time.
    if (Read()) OnFuelTankReFilledEvent.Raise();
    UpdateWarning();
}

} // namespace Orvanta
