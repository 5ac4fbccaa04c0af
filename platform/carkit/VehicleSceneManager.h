#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <vector>

namespace carkit {

class CarController;

// Knows the cars of the loaded scenes, which one the player drives and which camera looks at it.
// One per scene at most; cars register themselves while they are enabled and a manager exists.
class VehicleSceneManager final : public engine::Script {
public:
    // The manager in the loaded scenes, or null; looked up again while none is cached.
    static VehicleSceneManager* Instance();
    // The cached manager only, without searching the scenes (for teardown paths).
    static VehicleSceneManager* Cached();
    // The manager, made on an object "VehicleSceneManager" when there is none.
    static VehicleSceneManager& GetOrCreate();

    CarController* activePlayerVehicle() const;
    engine::GameObject* activeMainCamera() const { return _camera.Get(); }
    void SetMainCamera(engine::GameObject* camera) { _camera = camera; }

    // Makes `car` the player's car (registering it), sets whether it can be controlled and starts
    // or stops its engine; raises the change events when the car is a different one.
    void RegisterPlayerVehicle(CarController& car, bool controllable = true, bool engineRunning = true);
    // The player has no car any more (the car itself stays).
    void DeRegisterPlayerVehicle();

    void RegisterVehicle(CarController& car);
    void UnregisterVehicle(CarController& car);
    // Live registered cars, in registration order.
    std::vector<CarController*> AllVehicles() const;

    // Builds the template at the pose and returns its car controller; null (with an error) when
    // the template is unknown or carries no car controller.
    static CarController* SpawnVehicle(const std::string& templatePath, engine::Vector3 position,
                                       engine::Quaternion rotation, bool registerAsPlayer, bool controllable,
                                       bool engineRunning);
    // Moves a car to a pose and stops it.
    static void Transport(CarController& car, engine::Vector3 position, engine::Quaternion rotation);

    // Cars hand their per-vertex damage copies to worker tasks (the damage appears a frame per
    // mesh later); off, damage is applied on the main thread within one frame.
    bool mutlithreadingSupported = false;

    // Raised with the new player car, or null when the player has none.
    engine::Event<CarController*> playerVehicleChanged;

protected:
    void OnDestroyed() override;

private:
    static inline engine::Ref<VehicleSceneManager> _instance;
    engine::Ref<CarController> _player;
    engine::Ref<engine::GameObject> _camera;
    std::vector<engine::Ref<CarController>> _vehicles;
};

} // namespace carkit
