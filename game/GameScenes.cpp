#include "game/GameScenes.h"

#include "game/FirstScene.h"
#include "game/GameplayScene.h"
#include "game/MainMenuScene.h"
#include "game/PlayerCars.h"
#include "platform/engine/Engine.h"
#include "shell/Constants.h"

namespace game {

void RegisterGameContent() {
    auto& engine = engine::Engine::Get();
    engine.RegisterScene(FirstSceneIndex, Orvanta::Constants::SceneName::SPLASH_SCREEN_SCENE, BuildFirstScene);
    MainMenuScene::Register(engine);
    engine.RegisterScene(GameplaySceneIndex, GameplaySceneName(), GameplayScene::Build);
    PlayerCars::RegisterTemplates(engine);
}

} // namespace game
