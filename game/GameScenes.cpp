#include "game/GameScenes.h"

#include "platform/engine/Engine.h"

namespace game {

void RegisterGameContent() {
    auto& engine = engine::Engine::Get();
    engine.RegisterScene(FirstSceneIndex, "FirstScene", [](engine::Scene&) {});
}

} // namespace game
