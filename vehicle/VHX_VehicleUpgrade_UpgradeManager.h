#pragma once
#include "platform/carkit/StatUpgrade.h"
#include "platform/carkit/UpgradeManager.h"
#include "vehicle/VHX_VehicleUpgrade_Speed.h"

// A car's engine, brake, handling and speed upgrades, levels 0 to 5, one of the customizer's part
// managers. The saving upgrades answer whether they raised the level: a refused one (level 5
// already, or nothing to upgrade) changes, refreshes and saves nothing, so a caller charging for
// it can test first (CanUpgrade) or charge through Upgrade(kind, pay).
class VHX_VehicleUpgrade_UpgradeManager final : public carkit::UpgradeManager {
public:
    // Never missing: made on a new child "Engine", "Brake", "Handling" or "Speed" when the car has none.
    carkit::EngineUpgrade& Engine() { return static_cast<carkit::EngineUpgrade&>(Get(carkit::UpgradeKind::Engine)); }
    carkit::BrakeUpgrade& Brake() { return static_cast<carkit::BrakeUpgrade&>(Get(carkit::UpgradeKind::Brake)); }
    carkit::HandlingUpgrade& Handling() {
        return static_cast<carkit::HandlingUpgrade&>(Get(carkit::UpgradeKind::Handling));
    }
    VHX_VehicleUpgrade_Speed& Speed() { return static_cast<VHX_VehicleUpgrade_Speed&>(Get(carkit::UpgradeKind::Speed)); }

    // 0 when the car has no such upgrade (never makes one).
    int EngineLevel() const { return Level(carkit::UpgradeKind::Engine); }
    int HandlingLevel() const { return Level(carkit::UpgradeKind::Handling); }
    int BrakeLevel() const { return Level(carkit::UpgradeKind::Brake); }
    int SpeedLevel() const { return Level(carkit::UpgradeKind::Speed); }

    // One level up, saved (the package's upgrade buttons).
    bool UpgradeEngine() { return Upgrade(carkit::UpgradeKind::Engine); }
    bool UpgradeHandling() { return Upgrade(carkit::UpgradeKind::Handling); }
    bool UpgradeBrake() { return Upgrade(carkit::UpgradeKind::Brake); }
    bool UpgradeSpeed() { return Upgrade(carkit::UpgradeKind::Speed); }

    // A level received from the car's owner, applied without saving; false for a missing upgrade
    // or a level outside 0..5.
    bool UpgradeEngineWithoutSave(int level) { return UpgradeWithoutSave(carkit::UpgradeKind::Engine, level); }
    bool UpgradeBrakeWithoutSave(int level) { return UpgradeWithoutSave(carkit::UpgradeKind::Brake, level); }
    bool UpgradeHandlingWithoutSave(int level) { return UpgradeWithoutSave(carkit::UpgradeKind::Handling, level); }
    bool UpgradeSpeedWithoutSave(int level) { return UpgradeWithoutSave(carkit::UpgradeKind::Speed, level); }

protected:
    carkit::UpgradeComponent* FindSpeed() const override;
    carkit::UpgradeComponent& AddSpeed(engine::GameObject& child) override;
};
