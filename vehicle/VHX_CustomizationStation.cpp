/*
 * Opens the customization panel when a car that carries a customizer enters the trigger; the car
 * is looked up from the collider towards its parents.
 */
#include "vehicle/VHX_CustomizationStation.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleUIManager.h"
#include "platform/engine/Log.h"
#include "vehicle/VHX_Customizer.h"

void VHX_CustomizationStation::OnTriggerEnter(engine::Component& otherCollider) {
    const carkit::CarController* car = otherCollider.gameObject().GetComponentInParent<carkit::CarController>();
    // Checked before the UI, so other objects entering do not log the error below.
    if (!car || !car->FindPart<VHX_Customizer>()) return;
    const carkit::VehicleUIManager* ui = carkit::VehicleUIManager::Find();
    if (!ui) {
        engine::Log::Error("VHX_UIManager couldn't be found in the scene.");
        return;
    }
    if (engine::GameObject* panel = ui->customizationPanel.Get()) panel->SetActive(true);
}
