#pragma once

namespace Orvanta {

// A pedestrian's state; its animator gets it as the integer parameter "State".
enum class NPCState { Idle = 0, Walking = 1, Cheering = 2, Talking = 3, AvoidingVehicle = 4 };

} // namespace Orvanta
