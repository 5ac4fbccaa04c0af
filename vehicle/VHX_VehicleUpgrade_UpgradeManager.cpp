/*
 * Finds or adds the speed upgrade as one concrete type, which the unchecked cast in Speed() relies
 * on.
 */
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include "platform/engine/GameObject.h"

carkit::UpgradeComponent* VHX_VehicleUpgrade_UpgradeManager::FindSpeed() const {
    return gameObject().GetComponentInChildren<VHX_VehicleUpgrade_Speed>(true);
}

carkit::UpgradeComponent& VHX_VehicleUpgrade_UpgradeManager::AddSpeed(engine::GameObject& child) {
    return child.AddComponent<VHX_VehicleUpgrade_Speed>();
}
