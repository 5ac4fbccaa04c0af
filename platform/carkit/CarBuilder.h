#pragma once
#include "platform/carkit/CarTuning.h"
#include "platform/engine/GameObject.h"

namespace carkit {

class CarController;

// Puts a working car on a game object: a body box with a rigid body, four wheel children at the
// corners ("Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR") and a car controller with the tuning.
class CarBuilder {
public:
    static CarController& Build(engine::GameObject& root, const CarTuning& tuning = CarTuning{});
};

} // namespace carkit
