#include "platform/carkit/CustomizationManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace carkit {

CustomizationManager::CustomizationManager() : _data(std::make_shared<CustomizationData>()) {}

const CustomizationData& CustomizationManager::stock() {
    if (!_stockTaken && carController()) {
        FillFromCar(_stock);
        _stock.initialized = true;
        _stockTaken = true;
    }
    return _stock;
}

template <class T>
bool CustomizationManager::Change(T CustomizationData::*member, T value) {
    CustomizationData candidate = *_data;
    candidate.*member = value;
    if (std::string error = candidate.Check(); !error.empty()) {
        engine::Log::Warning(fmt::format("Customization of \"{}\" refused: {}", gameObject().name(), error));
        return false;
    }
    *_data = candidate;
    ApplyToCar();
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool CustomizationManager::SetHeadlightsColor(engine::Color c) { return Change(&CustomizationData::headlightColor, c); }
bool CustomizationManager::SetSmokeColor(engine::Color c) { return Change(&CustomizationData::wheelSmokeColor, c); }
bool CustomizationManager::SetFrontCambers(float v) { return Change(&CustomizationData::cambersFront, v); }
bool CustomizationManager::SetRearCambers(float v) { return Change(&CustomizationData::cambersRear, v); }
bool CustomizationManager::SetFrontSuspensionsDistances(float v) {
    return Change(&CustomizationData::suspensionDistanceFront, v);
}
bool CustomizationManager::SetRearSuspensionsDistances(float v) {
    return Change(&CustomizationData::suspensionDistanceRear, v);
}
bool CustomizationManager::SetFrontSuspensionsSpringForce(float v) {
    return Change(&CustomizationData::suspensionSpringForceFront, v);
}
bool CustomizationManager::SetRearSuspensionsSpringForce(float v) {
    return Change(&CustomizationData::suspensionSpringForceRear, v);
}
bool CustomizationManager::SetFrontSuspensionsSpringDamper(float v) {
    return Change(&CustomizationData::suspensionDamperFront, v);
}
bool CustomizationManager::SetRearSuspensionsSpringDamper(float v) {
    return Change(&CustomizationData::suspensionDamperRear, v);
}
bool CustomizationManager::SetFrontSuspensionsTarget(float v) { return Change(&CustomizationData::suspensionTargetFront, v); }
bool CustomizationManager::SetRearSuspensionsTarget(float v) { return Change(&CustomizationData::suspensionTargetRear, v); }
bool CustomizationManager::SetGearShiftingThreshold(float v) { return Change(&CustomizationData::gearShiftingThreshold, v); }
bool CustomizationManager::SetClutchThreshold(float v) { return Change(&CustomizationData::clutchThreshold, v); }
bool CustomizationManager::SetCounterSteering(bool on) { return Change(&CustomizationData::counterSteering, on); }
bool CustomizationManager::SetSteeringLimiter(bool on) { return Change(&CustomizationData::steeringLimiter, on); }
bool CustomizationManager::SetABS(bool on) { return Change(&CustomizationData::ABS, on); }
bool CustomizationManager::SetESP(bool on) { return Change(&CustomizationData::ESP, on); }
bool CustomizationManager::SetTCS(bool on) { return Change(&CustomizationData::TCS, on); }
bool CustomizationManager::SetSH(bool on) { return Change(&CustomizationData::SH, on); }
bool CustomizationManager::SetNOS(bool on) { return Change(&CustomizationData::NOS, on); }
bool CustomizationManager::SetRevLimiter(bool on) { return Change(&CustomizationData::revLimiter, on); }
bool CustomizationManager::SetTransmission(bool automatic) {
    return Change(&CustomizationData::automaticTransmission, automatic);
}

bool CustomizationManager::ApplyWithoutSave(const CustomizationData& data) {
    if (std::string error = data.Check(); !error.empty()) {
        engine::Log::Warning(fmt::format("Customization of \"{}\" refused: {}", gameObject().name(), error));
        return false;
    }
    *_data = data;
    ApplyToCar();
    return true;
}

void CustomizationManager::Apply() { ApplyToCar(); }

void CustomizationManager::Initialize() {
    (void)stock();
    CustomizationLoadout& loadout = Loadout();
    if (!loadout.customizationData) loadout.customizationData = std::make_shared<CustomizationData>();
    _data = loadout.customizationData;
    if (!_data->initialized) {
        FillFromCar(*_data);
        _data->initialized = true;
    }
    ApplyToCar();
}

void CustomizationManager::Restore() {
    CustomizationData values = stock();
    values.initialized = true;
    *_data = values;
    ApplyToCar();
    RefreshLoadout();
    SaveLoadout();
}

void CustomizationManager::FillFromCar(CustomizationData& d) const {
    const CarController* car = carController();
    if (!car) return;
    d.suspensionDistanceFront = car->frontAxle.suspension.distance;
    d.suspensionDistanceRear = car->rearAxle.suspension.distance;
    d.suspensionSpringForceFront = car->frontAxle.suspension.spring;
    d.suspensionSpringForceRear = car->rearAxle.suspension.spring;
    d.suspensionDamperFront = car->frontAxle.suspension.damper;
    d.suspensionDamperRear = car->rearAxle.suspension.damper;
    d.suspensionTargetFront = car->frontAxle.suspension.targetPosition;
    d.suspensionTargetRear = car->rearAxle.suspension.targetPosition;
    d.cambersFront = car->frontAxle.camber;
    d.cambersRear = car->rearAxle.camber;
    d.gearShiftingThreshold = car->gearbox.shiftUpFraction;
    d.clutchThreshold = car->clutch.clutchThreshold;
    d.counterSteering = car->steering.counterSteering;
    d.steeringLimiter = car->steering.steeringLimiter;
    d.ABS = car->ABS;
    d.ESP = car->ESP;
    d.TCS = car->TCS;
    d.SH = car->steeringHelper;
    d.NOS = car->useNOS;
    d.revLimiter = car->revLimiter;
    d.automaticTransmission = car->gearbox.transmissionType != TransmissionType::Manual;
    if (const VehicleLights* lights = car->lights()) d.headlightColor = lights->headlightColor;
}

void CustomizationManager::ApplyToCar() const {
    CarController* car = carController();
    if (!car) return;
    const CustomizationData& d = *_data;
    car->frontAxle.suspension.distance = d.suspensionDistanceFront;
    car->rearAxle.suspension.distance = d.suspensionDistanceRear;
    car->frontAxle.suspension.spring = d.suspensionSpringForceFront;
    car->rearAxle.suspension.spring = d.suspensionSpringForceRear;
    car->frontAxle.suspension.damper = d.suspensionDamperFront;
    car->rearAxle.suspension.damper = d.suspensionDamperRear;
    car->frontAxle.suspension.targetPosition = d.suspensionTargetFront;
    car->rearAxle.suspension.targetPosition = d.suspensionTargetRear;
    car->frontAxle.camber = d.cambersFront;
    car->rearAxle.camber = d.cambersRear;
    car->gearbox.shiftUpFraction = d.gearShiftingThreshold;
    car->clutch.clutchThreshold = d.clutchThreshold;
    car->steering.counterSteering = d.counterSteering;
    car->steering.steeringLimiter = d.steeringLimiter;
    car->ABS = d.ABS;
    car->ESP = d.ESP;
    car->TCS = d.TCS;
    car->steeringHelper = d.SH;
    car->useNOS = d.NOS;
    car->revLimiter = d.revLimiter;
    const bool automatic = car->gearbox.transmissionType != TransmissionType::Manual;
    if (d.automaticTransmission != automatic)
        car->gearbox.transmissionType = d.automaticTransmission ? TransmissionType::Automatic : TransmissionType::Manual;
    if (VehicleLights* lights = car->lights()) lights->headlightColor = d.headlightColor;
}

} // namespace carkit
