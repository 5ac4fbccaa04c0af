/*
 * Keeps the registered cars, the player's car and a cached manager shared by all callers. Instance
 * searches the scenes when the cache is of no use, Cached never searches, and GetOrCreate builds a
 * manager and fills its list. A player car is put on the list before it becomes the player's.
 * Entries whose car is gone are pruned on registering and unregistering, and skipped when listing.
 */
#include "platform/carkit/VehicleSceneManager.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <algorithm>

namespace carkit {

VehicleSceneManager* VehicleSceneManager::Instance() {
    // A manager already being destroyed is passed over even though the reference still reaches it.
    if (VehicleSceneManager* cached = _instance.Get(); cached && !cached->IsDestroying()) return cached;
    if (!engine::Engine::Exists()) return nullptr;
    _instance = engine::Engine::FindFirst<VehicleSceneManager>();
    return _instance.Get();
}

VehicleSceneManager* VehicleSceneManager::Cached() {
    VehicleSceneManager* cached = _instance.Get();
    return cached && !cached->IsDestroying() ? cached : nullptr;
}

VehicleSceneManager& VehicleSceneManager::GetOrCreate() {
    if (VehicleSceneManager* existing = Instance()) return *existing;
    auto& manager = engine::Engine::Get().CreateObject("VehicleSceneManager").AddComponent<VehicleSceneManager>();
    _instance = &manager;
    // Cars that were enabled before there was a manager had nothing to register with, so they are
    // gathered now.
    for (CarController* car : engine::Engine::FindAll<CarController>()) manager.RegisterVehicle(*car);
    return manager;
}

void VehicleSceneManager::OnDestroyed() {
    // Clears the cache only if it holds this manager, since another one may have taken its place.
    if (_instance.Get() == this) _instance.Reset();
}

CarController* VehicleSceneManager::activePlayerVehicle() const { return _player.Get(); }

void VehicleSceneManager::RegisterPlayerVehicle(CarController& car, bool controllable, bool engineRunning) {
    RegisterVehicle(car);
    car.canControl = controllable;
    if (engineRunning)
        car.carEngine.engineRunning = true;
    else
        car.KillEngine();
    // Control and engine state have been applied by now even for the same car; only the events are
    // held back.
    if (_player.Get() == &car) return;
    // Set before the events, so a listener that asks for the active player car gets the new one.
    _player = &car;
    playerVehicleChanged.Raise(&car);
    CarController::OnVehicleChanged.Raise(car);
}

void VehicleSceneManager::DeRegisterPlayerVehicle() {
    // A repeated call without a player car raises no second event.
    if (!_player) return;
    _player.Reset();
    playerVehicleChanged.Raise(nullptr);
}

void VehicleSceneManager::RegisterVehicle(CarController& car) {
    std::erase_if(_vehicles, [](const engine::Ref<CarController>& r) { return !r; });
    if (std::none_of(_vehicles.begin(), _vehicles.end(), [&](const auto& r) { return r.Get() == &car; }))
        _vehicles.emplace_back(&car);
}

void VehicleSceneManager::UnregisterVehicle(CarController& car) {
    std::erase_if(_vehicles, [&](const engine::Ref<CarController>& r) { return !r || r.Get() == &car; });
    // Goes through the deregistration so that listeners hear the player has lost the car.
    if (_player.Get() == &car) DeRegisterPlayerVehicle();
}

std::vector<CarController*> VehicleSceneManager::AllVehicles() const {
    std::vector<CarController*> out;
    for (const auto& r : _vehicles)
        if (CarController* car = r.Get()) out.push_back(car);
    return out;
}

CarController* VehicleSceneManager::SpawnVehicle(const std::string& templatePath, engine::Vector3 position,
                                                 engine::Quaternion rotation, bool registerAsPlayer,
                                                 bool controllable, bool engineRunning) {
    engine::GameObject* object = engine::Engine::Get().Instantiate(templatePath, position, rotation);
    if (!object) return nullptr;
    CarController* car = object->GetComponent<CarController>();
    if (!car) {
        engine::Log::Error("Spawned " + templatePath + " has no car controller");
        return nullptr;
    }
    car->Teleport(position, rotation);
    car->canControl = controllable;
    // When true, the engine is left as it stands here; registering as the player's car below sets
    // it running.
    if (!engineRunning) car->KillEngine();
    // The manager is created on demand only for a player car; any other spawn does not make one
    // here.
    if (registerAsPlayer) GetOrCreate().RegisterPlayerVehicle(*car, controllable, engineRunning);
    return car;
}

void VehicleSceneManager::Transport(CarController& car, engine::Vector3 position, engine::Quaternion rotation) {
    car.Teleport(position, rotation);
}

} // namespace carkit
