/*
 * Claims five named layers and leaves the drift assister colliding with walls and props alone.
 */
#include "game/Layers.h"

#include "platform/physics/Layers.h"

namespace game {

Layers::Indices Layers::SetUp() {
    Indices layers;
    layers.ground = physics::Layers::AddLayer(kGround);
    layers.walls = physics::Layers::AddLayer(kWalls);
    layers.props = physics::Layers::AddLayer(kProps);
    layers.vehicles = physics::Layers::AddLayer(kVehicles);
    layers.driftAssister = physics::Layers::AddLayer(kDriftAssister);
    // Without its own layer there is no row to set.
    if (layers.driftAssister < 0) return layers;
    for (int other = 0; other < physics::Layers::kCount; ++other) {
        const bool touches = other == layers.walls || other == layers.props;
        // Written only when wrong: props should touch, so an ignore flag of true equals `touches`
        // and is cleared.
        if (physics::Layers::GetIgnoreLayerCollision(layers.driftAssister, other) == touches)
            physics::Layers::IgnoreLayerCollision(layers.driftAssister, other, !touches);
    }
    return layers;
}

} // namespace game
