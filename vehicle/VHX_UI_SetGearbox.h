/*
 * Ties a dropdown to the gearbox of whichever car the player drives, following vehicle changes
 * from creation to destruction, even between enables.
 */
#pragma once
#include "platform/engine/Ref.h"
#include "vehicle/VHX_UIComponent.h"

namespace carkit {
class CarController;
}

// A dropdown of the player car's transmission: 0 automatic, 1 automatic with D/N/R/P, 2 manual.
class VHX_UI_SetGearbox final : public VHX_UIComponent {
public:
    void GetGearbox(int index);
    carkit::CarController* currentCarController() const { return _currentCarController.Get(); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    void OnVehicleChanged(carkit::CarController& car);
    engine::Ref<carkit::CarController> _currentCarController;
    // Handle from the subscription in OnCreated, needed again to unsubscribe in OnDestroyed.
    int _vehicleChangedId = 0;
};
