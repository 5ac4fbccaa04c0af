/*
 * Seals the engine hooks by routing them to a component's own steps, and answers what those steps
 * ask for: the car through a reference it caches, the settings and scene manager through their
 * shared instances, and the ground table through the car.
 */
#include "platform/carkit/VehicleComponent.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/VehicleSettings.h"

namespace carkit {

CarController* VehicleComponent::carController() const {
    // An empty result is not remembered, so without a car each call searches the parents again.
    if (!_carController) _carController = gameObject().GetComponentInParent<CarController>();
    return _carController.Get();
}

const VehicleSettings* VehicleComponent::settings() { return VehicleSettings::Instance(); }

VehicleSceneManager* VehicleComponent::sceneManager() { return VehicleSceneManager::Instance(); }

std::shared_ptr<const SurfaceTable> VehicleComponent::groundTable() const {
    const CarController* car = carController();
    return car ? car->surfaceTable : nullptr;
}

void VehicleComponent::OnCreated() { CreationStep(); }

void VehicleComponent::OnStarted() { StartStep(); }

void VehicleComponent::OnEnabled() {
    Reload();
    EnableStep();
}

void VehicleComponent::OnDisabled() {
    Reload();
    DisableStep();
}

} // namespace carkit
