#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <memory>

namespace carkit {

class CarController;
class SurfaceTable;
class VehicleSceneManager;
class VehicleSettings;

// Base of every component that rides on a car beside the car controller (the package's own parts
// and the game's add-ons). It gives the car, the package's settings, the car's ground table and the
// scene manager, and runs the component's steps in this slot order:
//   Initialize, creation step, start step, enable step, disable step.
// The engine hooks are sealed here: the enable and disable handling calls Reload() first and then
// the component's own step, so a component cannot forget the reload.
class VehicleComponent : public engine::Script {
public:
    // Brings the component up from its car; what it does and when it runs is the component's own.
    virtual void Initialize() {}
    // Called on every enable and disable of the component, before its own step.
    virtual void Reload() {}

    // The car controller on this object or above it; looked up again while none is found.
    CarController* carController() const;
    // The package's settings; null while there are none.
    static const VehicleSettings* settings();
    // The package's scene manager; null while the scenes have none.
    static VehicleSceneManager* sceneManager();
    // The car's ground table; null without a car or when the car has none.
    std::shared_ptr<const SurfaceTable> groundTable() const;

protected:
    virtual void CreationStep() {}
    virtual void StartStep() {}
    virtual void EnableStep() {}
    virtual void DisableStep() {}

    void OnCreated() final;
    void OnStarted() final;
    void OnEnabled() final;
    void OnDisabled() final;

private:
    mutable engine::Ref<CarController> _carController;
};

} // namespace carkit
