/*
 * Keeps a car's tuning in a shared record and moves values between that record and the car's
 * parts. Each setter goes through Change, which tries the value on a copy, lets the record check
 * itself, and only then writes the record, that one car value and the loadout. Whole records
 * travel through a mirrored pair: FillFromCar reads the car, ApplyToCar writes it. Stock values
 * have to be read before the first write to the car, so CreationStep and Initialize both ask for
 * them early.
 */
#include "platform/carkit/CustomizationManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace carkit {

// Starts with a record of its own, so the setters and data() have something to dereference before
// Initialize adopts the loadout's.
CustomizationManager::CustomizationManager() : _data(std::make_shared<CustomizationData>()) {}

// Reads the car once and keeps the result. With no car controller yet the flag stays false, so a
// later call tries again. The first successful call must come before any tuning reaches the car,
// or tuned values would be taken for stock.
const CustomizationData& CustomizationManager::stock() {
    if (!_stockTaken && carController()) {
        FillFromCar(_stock);
        _stock.initialized = true;
        _stockTaken = true;
    }
    return _stock;
}

// `T` is deduced from both the member pointer and the value, so a setter's argument type has to
// match its field exactly. True means the value was stored, even with no car to put it on; a null
// `apply` skips the car.
template <class T>
bool CustomizationManager::Change(T CustomizationData::*member, T value, void (*apply)(CarController&, const CustomizationData&)) {
    // Work on a copy: a refusal further down then leaves the shared record as it was, and drops
    // any fill from the car too.
    CustomizationData candidate = *_data;
    // A record that never held the car's values (a remote copy's, or one set before Initialize)
    // takes them first, so it does not carry package defaults for everything else.
    if (!candidate.initialized && carController()) {
        FillFromCar(candidate);
        candidate.initialized = true;
    }
    // This has to follow the fill, or the car's old value would overwrite the new one.
    candidate.*member = value;
    // The check covers the whole record, so an unacceptable value already in another field refuses
    // this change too.
    if (std::string error = candidate.Check(); !error.empty()) {
        engine::Log::Warning(fmt::format("Customization of \"{}\" refused: {}", gameObject().name(), error));
        return false;
    }
    *_data = candidate;
    // Only this value goes on the car: the others are the car's own, whatever the record says.
    if (CarController* car = carController(); car && apply) apply(*car, *_data);
    RefreshLoadout();
    SaveLoadout();
    return true;
}

// The lambdas here and below read the value back from the record: without a capture they convert
// to the plain function pointer Change takes. With no lights the colour is still stored and saved.
bool CustomizationManager::SetHeadlightsColor(engine::Color c) {
    return Change(&CustomizationData::headlightColor, c, [](CarController& car, const CustomizationData& d) {
        if (VehicleLights* lights = car.lights()) lights->headlightColor = d.headlightColor;
    });
}
// The smoke colour is read from the data by the particles part.
bool CustomizationManager::SetSmokeColor(engine::Color c) { return Change(&CustomizationData::wheelSmokeColor, c, nullptr); }
bool CustomizationManager::SetFrontCambers(float v) {
    return Change(&CustomizationData::cambersFront, v,
                  [](CarController& car, const CustomizationData& d) { car.frontAxle.camber = d.cambersFront; });
}
bool CustomizationManager::SetRearCambers(float v) {
    return Change(&CustomizationData::cambersRear, v,
                  [](CarController& car, const CustomizationData& d) { car.rearAxle.camber = d.cambersRear; });
}
bool CustomizationManager::SetFrontSuspensionsDistances(float v) {
    return Change(&CustomizationData::suspensionDistanceFront, v, [](CarController& car, const CustomizationData& d) {
        car.frontAxle.suspension.distance = d.suspensionDistanceFront;
    });
}
bool CustomizationManager::SetRearSuspensionsDistances(float v) {
    return Change(&CustomizationData::suspensionDistanceRear, v, [](CarController& car, const CustomizationData& d) {
        car.rearAxle.suspension.distance = d.suspensionDistanceRear;
    });
}
bool CustomizationManager::SetFrontSuspensionsSpringForce(float v) {
    return Change(&CustomizationData::suspensionSpringForceFront, v, [](CarController& car, const CustomizationData& d) {
        car.frontAxle.suspension.spring = d.suspensionSpringForceFront;
    });
}
bool CustomizationManager::SetRearSuspensionsSpringForce(float v) {
    return Change(&CustomizationData::suspensionSpringForceRear, v, [](CarController& car, const CustomizationData& d) {
        car.rearAxle.suspension.spring = d.suspensionSpringForceRear;
    });
}
bool CustomizationManager::SetFrontSuspensionsSpringDamper(float v) {
    return Change(&CustomizationData::suspensionDamperFront, v, [](CarController& car, const CustomizationData& d) {
        car.frontAxle.suspension.damper = d.suspensionDamperFront;
    });
}
bool CustomizationManager::SetRearSuspensionsSpringDamper(float v) {
    return Change(&CustomizationData::suspensionDamperRear, v, [](CarController& car, const CustomizationData& d) {
        car.rearAxle.suspension.damper = d.suspensionDamperRear;
    });
}
bool CustomizationManager::SetFrontSuspensionsTarget(float v) {
    return Change(&CustomizationData::suspensionTargetFront, v, [](CarController& car, const CustomizationData& d) {
        car.frontAxle.suspension.targetPosition = d.suspensionTargetFront;
    });
}
bool CustomizationManager::SetRearSuspensionsTarget(float v) {
    return Change(&CustomizationData::suspensionTargetRear, v, [](CarController& car, const CustomizationData& d) {
        car.rearAxle.suspension.targetPosition = d.suspensionTargetRear;
    });
}
// This is the share of maximum engine speed above which Gearbox::Update shifts up: at 0.8 and a
// maximum of 7000 rpm, above 5600. The downshift share is left alone.
bool CustomizationManager::SetGearShiftingThreshold(float v) {
    return Change(&CustomizationData::gearShiftingThreshold, v, [](CarController& car, const CustomizationData& d) {
        car.gearbox.shiftUpFraction = d.gearShiftingThreshold;
    });
}
bool CustomizationManager::SetClutchThreshold(float v) {
    return Change(&CustomizationData::clutchThreshold, v,
                  [](CarController& car, const CustomizationData& d) { car.clutch.clutchThreshold = d.clutchThreshold; });
}
bool CustomizationManager::SetCounterSteering(bool on) {
    return Change(&CustomizationData::counterSteering, on,
                  [](CarController& car, const CustomizationData& d) { car.steering.counterSteering = d.counterSteering; });
}
bool CustomizationManager::SetSteeringLimiter(bool on) {
    return Change(&CustomizationData::steeringLimiter, on,
                  [](CarController& car, const CustomizationData& d) { car.steering.steeringLimiter = d.steeringLimiter; });
}
bool CustomizationManager::SetABS(bool on) {
    return Change(&CustomizationData::ABS, on, [](CarController& car, const CustomizationData& d) { car.ABS = d.ABS; });
}
bool CustomizationManager::SetESP(bool on) {
    return Change(&CustomizationData::ESP, on, [](CarController& car, const CustomizationData& d) { car.ESP = d.ESP; });
}
bool CustomizationManager::SetTCS(bool on) {
    return Change(&CustomizationData::TCS, on, [](CarController& car, const CustomizationData& d) { car.TCS = d.TCS; });
}
bool CustomizationManager::SetSH(bool on) {
    return Change(&CustomizationData::SH, on,
                  [](CarController& car, const CustomizationData& d) { car.steeringHelper = d.SH; });
}
bool CustomizationManager::SetNOS(bool on) {
    return Change(&CustomizationData::NOS, on, [](CarController& car, const CustomizationData& d) { car.useNOS = d.NOS; });
}
bool CustomizationManager::SetRevLimiter(bool on) {
    return Change(&CustomizationData::revLimiter, on,
                  [](CarController& car, const CustomizationData& d) { car.revLimiter = d.revLimiter; });
}
// The record holds only manual or not. Switching an automatic of another type to manual and back
// therefore ends at TransmissionType::Automatic, not at the type it began with.
bool CustomizationManager::SetTransmission(bool automatic) {
    return Change(&CustomizationData::automaticTransmission, automatic, [](CarController& car, const CustomizationData& d) {
        ApplyTransmission(car, d.automaticTransmission);
    });
}

// A refused record touches neither the data nor the car. The `initialized` flag is copied along
// with the rest: after a record without it, the next setter refills from the car, which by then
// carries these values.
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

// Stock values are taken first because the last step overwrites the car. Stored tuning wins over
// the car's values; a record not yet initialized is filled from the car, so applying it changes
// nothing there.
void CustomizationManager::Initialize() {
    (void)stock();
    CustomizationLoadout& loadout = Loadout();
    if (!loadout.customizationData) loadout.customizationData = std::make_shared<CustomizationData>();
    // From here both sides hold the same object, so writes through `_data` show in the loadout
    // without a copy.
    _data = loadout.customizationData;
    if (!_data->initialized) {
        FillFromCar(*_data);
        _data->initialized = true;
    }
    ApplyToCar();
}

// Assigns into the existing object, so whoever shares it sees the stock values. The smoke colour
// goes back to the record's default, because FillFromCar never reads one.
void CustomizationManager::Restore() {
    CustomizationData values = stock();
    values.initialized = true;
    *_data = values;
    ApplyToCar();
    RefreshLoadout();
    SaveLoadout();
}

// Must stay the mirror of ApplyToCar: a field added to one alone would be lost on the way in or
// out. Without a car `d` is left untouched, and the wheel smoke colour keeps whatever `d` held.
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
    // Without lights the colour already in `d` stays.
    if (const VehicleLights* lights = car->lights()) d.headlightColor = lights->headlightColor;
}

void CustomizationManager::ApplyTransmission(CarController& car, bool automatic) {
    // Only a change of kind: an automatic of another flavour stays what it is.
    const bool isAutomatic = car.gearbox.transmissionType != TransmissionType::Manual;
    if (automatic != isAutomatic)
        car.gearbox.transmissionType = automatic ? TransmissionType::Automatic : TransmissionType::Manual;
}

// A missing car is no error: the record keeps its values, and Apply can put them on later.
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
    // Goes through the helper, since the record knows only a flag and assigning Automatic outright
    // would replace a finer type.
    ApplyTransmission(*car, d.automaticTransmission);
    if (VehicleLights* lights = car->lights()) lights->headlightColor = d.headlightColor;
}

} // namespace carkit
