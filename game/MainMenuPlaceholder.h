#pragma once

namespace engine {
class Engine;
class Scene;
}

namespace game {

// The main menu scene until the main menu itself exists: empty.
void BuildMainMenuPlaceholder(engine::Scene& scene);

// Registers the placeholder with the engine by name under the main menu's address, where the address
// loader finds it.
void RegisterMainMenuPlaceholder(engine::Engine& engine);

} // namespace game
