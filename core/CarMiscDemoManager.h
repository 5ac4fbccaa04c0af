#pragma once
#include "core/VehicleFuelController.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"

#include <string>
#include "platform/engine/Script.h"

namespace carkit {
class CarController;
}
namespace ui {
class Text;
}
class SK_PlayerManager;

namespace Orvanta {

// The fuel station: a trigger volume that refills the player's car standing in it and shows the
// car's fuel messages.
class CarMiscDemoManager final : public engine::Script {
public:
    static constexpr engine::Color kWarningColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    engine::Ref<ui::Text> _fuelTankInfoText;
    engine::Ref<carkit::CarController> _controller;
    engine::Ref<VehicleFuelController> _vehicleFuelController;
    float refillSpeed = 1.0f;  // fuel units per second

protected:
    void OnStarted() override;
    void OnTriggerStay(engine::Component& otherCollider) override;
    void OnDestroyed() override;

private:
    // Follows this car's fuel messages from now on (the car spawns after the station starts).
    void Bind(carkit::CarController* car);
    void Unbind();
    void Show(const std::string& text, engine::Color color);
    void OnWarning(FuelTankWarningType type);

    int _spawnedId = 0;
    int _warningId = 0, _emptyId = 0, _refilledId = 0;
};

} // namespace Orvanta
