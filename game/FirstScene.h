#pragma once

namespace engine {
class Scene;
}

namespace game {

// The first scene (build index 0): the start-up controller and the persistent services, each on its own
// object (a later copy of a service removes its whole object).
void BuildFirstScene(engine::Scene& scene);

} // namespace game
