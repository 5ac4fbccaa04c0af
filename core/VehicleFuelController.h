#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "vehicle/VHX_FuelTank.h"

#include <string_view>

namespace Orvanta {

enum class FuelTankWarningType { TankIsFull = 0, TankIsHalfFull = 1, TankIsAboutToBeEmpty = 2, TankIsEmpty = 3 };
std::string_view FuelTankWarningName(FuelTankWarningType type);  // "TankIsHalfFull"

// On the car, above its fuel tank: watches the fuel and says when the tank runs dry, is refilled, and
// when its warning level changes. The tank's amount when this is created counts as full.
class VehicleFuelController final : public engine::Script {
public:
    static constexpr float FuelThreshold = 0.05f;

    engine::Event<FuelTankWarningType> OnFuelTankWarningEvent;
    engine::Event<> OnFuelTankEmptyEvent;
    engine::Event<> OnFuelTankReFilledEvent;

    // Adds fuel through the tank (amount per second of the current frame or physics step); nothing
    // when the tank is full or missing.
    void Refill(float amountOfFuel);

    VHX_FuelTank* fuelTank() const { return _fuelTank.Get(); }
    float fuelFullCapacity() const { return _fuelFullCapacity; }
    float currentFuel() const { return _currentFuel; }
    bool isFuelTankEmpty() const { return _isFuelTankEmpty; }
    bool isFuelTankFull() const { return _isFuelTankFull; }
    FuelTankWarningType lastWarningType() const { return _lastWarningType; }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    // Reads the tank into the states; true when it was empty and no longer is.
    bool Read();
    void UpdateWarning();

    engine::Ref<VHX_FuelTank> _fuelTank;
    float _fuelFullCapacity = 0.0f;
    float _currentFuel = 0.0f;
    bool _isFuelTankEmpty = false;
    bool _isFuelTankFull = false;
    FuelTankWarningType _lastWarningType = FuelTankWarningType::TankIsFull;
};

} // namespace Orvanta
