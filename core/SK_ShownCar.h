#pragma once

namespace carkit {
class CarController;
}
class SK_PlayerManager;
class VHX_Customizer;
class VHX_VehicleUpgrade_UpgradeManager;

// The car the garage works on: the main menu's shown car; outside a menu (a garage on its own), the
// vehicle package's active player car. Every lookup only finds; none makes a part that is missing.
// Main thread only.
class SK_ShownCar {
public:
    SK_ShownCar() = delete;

    static carkit::CarController* Car();
    static SK_PlayerManager* Scorer();
    static VHX_Customizer* Customizer();
    // The customizer's upgrade manager, null without one.
    static VHX_VehicleUpgrade_UpgradeManager* Upgrades();

    // The same lookups on a given car.
    static VHX_Customizer* CustomizerOf(const carkit::CarController& car);
    static VHX_VehicleUpgrade_UpgradeManager* UpgradesOf(const carkit::CarController& car);
};
