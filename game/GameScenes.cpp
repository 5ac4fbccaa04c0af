#include "game/GameScenes.h"

#include "game/FirstScene.h"
#include "game/GameplayScene.h"
#include "game/MainMenuPlaceholder.h"
#include "game/PlayerCars.h"
#include "platform/engine/Engine.h"
#include "shell/Constants.h"

namespace game {

void RegisterGameContent() {
    auto& engine = engine::Engine::Get();
    engine.RegisterScene(FirstSceneIndex, Orvanta::Constants::SceneName::SPLASH_SCREEN_SCENE, BuildFirstScene);
    RegisterMainMenuPlaceholder(engine);
    engine.RegisterScene(GameplaySceneIndex, GameplaySceneName(), GameplayScene::Build);
    PlayerCars::RegisterTemplates(engine);
}

} // namespace game
