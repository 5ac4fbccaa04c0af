#pragma once
#include "platform/engine/Result.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {

// The gameplay scene's pedestrians: the navigation mesh of its streets, the waypoints they walk
// between and the spawner that keeps them around the player.
class Pedestrians {
public:
    static constexpr const char* kTemplate = "Prefabs/Pedestrians/Pedestrian";

    // Builds the streets' mesh from the environment's ground (walkable), walls and props (cut out),
    // within the boundary; the polygons made, or why there are none.
    [[nodiscard]] static engine::Result<int> BuildNavigation(engine::GameObject& environment, float boundaryHalfMetres);
    // Waypoints in the plaza and along the streets, and the spawner around `player`.
    static void Build(engine::Transform& player);
    static void RegisterTemplate();
};

} // namespace game
