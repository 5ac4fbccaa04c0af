#pragma once
#include "platform/carkit/VehicleComponent.h"

// A car's fuel (an add-on on a direct child of the car's add-ons holder): burns with the engine's
// revolutions and stops the engine when the tank runs dry. The tank is full when the car starts.
class VHX_FuelTank final : public carkit::VehicleComponent {
public:
    float fuelTankCapacity = 60.0f;        // fuel now in the tank; as set up, the full tank
    float fuelTankFillAmount = 1.0f;       // 0..1, recomputed every frame
    float fuelConsumption = 20.0f;         // consumption factor
    float currentFuelConsumption = 0.0f;   // burnt in the last frame, before the 0.00001 scale
    bool stopEngine = true;                // stop the engine when the tank runs dry

    float fuelTankCapacityDefault() const { return _fuelTankCapacityDefault; }

    // Fills the tank.
    void Refill();
    // Adds `amountPerSecond` × the frame time, up to the full tank: call it every frame (or every
    // physics step, where the frame time is the fixed step) while refilling.
    void Refill(float amountPerSecond);

protected:
    void StartStep() override;
    void OnFrame() override;

private:
    float _fuelTankCapacityDefault = 60.0f;
};
