#pragma once
#include "platform/carkit/CarTuning.h"

#include <cstddef>

namespace engine {
class GameObject;
}

namespace game {

// A car's visible body, built from its tuning's body box: separate meshes for the shell, hood,
// bumpers, doors and lamps (under "Bodywork", each object at its panel's centre and in the car's
// orientation, as the damage model expects), the hood, bumpers and doors as detachable parts, and
// a tyre model under every wheel. About 20,000 vertices a car, so dents have something to move.
class CarBodyMeshes {
public:
    static constexpr float kVertexSpacing = 0.04f;  // m between neighbouring vertices of a panel

    static void Build(engine::GameObject& car, const carkit::CarTuning& tuning);
    // Every vertex of every mesh under the car.
    static std::size_t VertexCount(const engine::GameObject& car);
};

} // namespace game
