#pragma once

namespace game {

// The named layers of the gameplay scenes and which of them collide. Layers are process-wide, so
// SetUp may run any number of times (each scene build and template registration calls it).
class Layers {
public:
    static constexpr const char* kGround = "Ground";            // the drivable tiles
    static constexpr const char* kWalls = "Walls";              // street walls and buildings
    static constexpr const char* kProps = "Props";              // light obstacles a drift may brush
    static constexpr const char* kVehicles = "Vehicles";        // car bodies and wheels
    static constexpr const char* kDriftAssister = "SK_DriftAssister";

    struct Indices {
        int ground = -1;
        int walls = -1;
        int props = -1;
        int vehicles = -1;
        int driftAssister = -1;
    };

    // Names the layers (the first free user layers) and sets the rules: the drift assister's box,
    // which sits at wheel height in front of the car, touches only walls and props, so it neither
    // drags on the ground nor catches other cars.
    static Indices SetUp();
};

} // namespace game
