/*
 * Refills the local player's car while it stands in the trigger and puts its fuel messages on a
 * label. One fuel controller is followed at a time: Bind moves the three subscriptions to a new
 * car and Unbind ends them. Binding is tried at the start, when a player spawns, and again from
 * the trigger if another car of this player stands there.
 */
#include "core/CarMiscDemoManager.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleAddons.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Text.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_FuelTank.h"

namespace Orvanta {

void CarMiscDemoManager::OnStarted() {
    carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance();
    // Covers a car that already exists when the station starts; Bind ignores null.
    Bind(vehicles ? vehicles->activePlayerVehicle() : nullptr);
    // The player's car comes a second or more after the scene starts: follow it when it does.
    _spawnedId = SK_GameplayManager::OnPlayerSpawned.Subscribe([this](SK_PlayerManager& player) {
        Bind(player.gameObject().GetComponent<carkit::CarController>());
    });
}

// The handlers capture this object, so the spawn subscription and the three fuel subscriptions
// must end before it goes away.
void CarMiscDemoManager::OnDestroyed() {
    (void)SK_GameplayManager::OnPlayerSpawned.Unsubscribe(_spawnedId);
    Unbind();
}

void CarMiscDemoManager::Bind(carkit::CarController* car) {
    if (!car) return;
    auto* fuel = car->gameObject().GetComponentInChildren<VehicleFuelController>(true);
    // Binding the same controller again would only renew its subscriptions, so it stops here. A
    // car without a fuel controller leaves the earlier binding in place.
    if (!fuel || fuel == _vehicleFuelController.Get()) return;
    Unbind();
    _controller = car;
    // The ids below are valid only for this controller. Store it together with them, because
    // Unbind hands them back to whatever this reference holds.
    _vehicleFuelController = fuel;
    _warningId = fuel->OnFuelTankWarningEvent.Subscribe([this](FuelTankWarningType type) { OnWarning(type); });
    _emptyId = fuel->OnFuelTankEmptyEvent.Subscribe([this] { Show("Fuel tank is empty, refill!", {1, 0, 0, 1}); });
    _refilledId = fuel->OnFuelTankReFilledEvent.Subscribe(
        [this] { Show("Tank is refilled sucessfully!", engine::Color::white()); });
}

void CarMiscDemoManager::Unbind() {
    // The reference is empty once the controller has been destroyed; there is then nothing left to
    // unsubscribe from.
    if (VehicleFuelController* fuel = _vehicleFuelController.Get()) {
        (void)fuel->OnFuelTankWarningEvent.Unsubscribe(_warningId);
        (void)fuel->OnFuelTankEmptyEvent.Unsubscribe(_emptyId);
        (void)fuel->OnFuelTankReFilledEvent.Unsubscribe(_refilledId);
    }
    _vehicleFuelController.Reset();
    _controller.Reset();
}

void CarMiscDemoManager::OnTriggerStay(engine::Component& otherCollider) {
    auto* car = otherCollider.gameObject().GetComponentInParent<carkit::CarController>();
    // Only vehicles with both a damage part and a fuel tank add-on are served; other colliders in
    // the volume are passed over.
    if (!car || !car->FindPart<VHX_Damage>()) return;
    const carkit::VehicleAddons* addons = car->addons();
    if (!addons || !addons->Get<VHX_FuelTank>()) return;
    // Only this player's own car, and its own tank, whichever car stands here.
    if (const auto* view = car->gameObject().GetComponent<net::NetworkView>(); view && !view->IsMine()) return;
    if (car != _controller.Get()) Bind(car);
    // Bind can decline a car, leaving the previous one bound. Comparing again keeps this car's
    // stay from filling the other car's tank.
    if (VehicleFuelController* fuel = _vehicleFuelController.Get(); fuel && car == _controller.Get())
        fuel->Refill(refillSpeed);
}

void CarMiscDemoManager::Show(const std::string& text, engine::Color color) {
    // A missing label costs only the message; refilling does not depend on it.
    ui::Text* label = _fuelTankInfoText.Get();
    if (!label) {
        engine::Log::Info("_fuelTankInfoText is null ");
        return;
    }
    label->SetColor(color);
    label->SetText(text);
}

void CarMiscDemoManager::OnWarning(FuelTankWarningType type) { Show(std::string(FuelTankWarningName(type)), kWarningColor); }

} // namespace Orvanta
