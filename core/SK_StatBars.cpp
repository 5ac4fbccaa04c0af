/*
 * Turns a car's physical figures into bar targets and moves bar values towards them. Of reads the
 * present figures straight from the car and the full-upgrade figures from its upgrade manager,
 * using the same scales for both so that the two bars of a pair can be compared. Ease is then
 * applied per bar and frame, with the caller keeping the bar's value.
 */
#include "core/SK_StatBars.h"

#include "core/SK_ShownCar.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/StatUpgrade.h"
#include "platform/engine/Mathf.h"
#include "vehicle/VHX_VehicleUpgrade_Speed.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include <cmath>

namespace {

// NaN is turned into 0 here, so it never reaches a bar.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : engine::Mathf::Clamp01(v); }

// A stat upgrade's full value as a bar target, empty when the car has no such upgrade.
std::optional<float> FullUpgrade(const VHX_VehicleUpgrade_UpgradeManager* upgrades, carkit::UpgradeKind kind,
                                 float scale) {
    const auto* upgrade = upgrades ? dynamic_cast<const carkit::StatUpgrade*>(upgrades->Find(kind)) : nullptr;
    if (!upgrade) return std::nullopt;
    // A stock torque of 400 with an efficiency of 1.2 gives 480 / 800 = 0.6.
    return Clamp01(upgrade->StockValue() * upgrade->efficiency / scale);
}

} // namespace

// A lower ratio fills the bar further, hence the reversed subtraction: 4.5 gives (6 - 4.5) / 3 =
// 0.5.
float SK_StatBars::SpeedTarget(float finalDriveRatio) { return Clamp01((kSlowestRatio - finalDriveRatio) / kRatioSpan); }

float SK_StatBars::Ease(float value, std::optional<float> target, float deltaSeconds) {
    if (!target) return 0.0f;
    const float goal = Clamp01(*target);
    // A 0.1 s frame closes 0.3 of the gap; the clamp makes frames longer than a third of a second
    // land on the goal instead of overshooting it.
    return value + (goal - value) * engine::Mathf::Clamp01(deltaSeconds * kEasingRate);
}

SK_StatBars::Targets SK_StatBars::Of(const carkit::CarController* car) {
    Targets targets;
    if (!car) return targets;
    // The car kit keeps engine, tyres, brakes and differential on every car controller.
    targets.engine = Clamp01(car->carEngine.maxEngineTorque / kTorqueScale);
    targets.handling = Clamp01(carkit::HandlingUpgrade::SidewaysGripOf(*car) / kHandlingScale);
    targets.brake = Clamp01(car->maxBrakeTorque / kBrakeScale);
    targets.speed = SpeedTarget(car->differential.finalDriveRatio);

    // Without an upgrade manager the four full-upgrade targets stay empty, while the present ones
    // above are still set.
    const VHX_VehicleUpgrade_UpgradeManager* upgrades = SK_ShownCar::UpgradesOf(*car);
    targets.engineMax = FullUpgrade(upgrades, carkit::UpgradeKind::Engine, kTorqueScale);
    targets.handlingMax = FullUpgrade(upgrades, carkit::UpgradeKind::Handling, kHandlingScale);
    targets.brakeMax = FullUpgrade(upgrades, carkit::UpgradeKind::Brake, kBrakeScale);
    // Speed is worked out apart from the others because its full value is a ratio computed for the
    // highest level, which then needs the reversed scale of SpeedTarget.
    if (const auto* speed =
            upgrades ? dynamic_cast<const VHX_VehicleUpgrade_Speed*>(upgrades->Find(carkit::UpgradeKind::Speed)) : nullptr)
        targets.speedMax = SpeedTarget(
            VHX_VehicleUpgrade_Speed::RatioFor(speed->StockRatio(), speed->efficiency, carkit::UpgradeComponent::kMaxLevel));
    return targets;
}
