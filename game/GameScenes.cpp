/*
 * Connects the game's scenes, templates and services to the engine. The scenes are handed over as
 * builder functions under a build index and a name, and none of them is called here.
 */
#include "game/GameScenes.h"

#include "game/FirstScene.h"
#include "game/GameplayScene.h"
#include "online/OnlineContent.h"
#include "online/OnlineSpawn.h"
#include "game/MainMenuScene.h"
#include "game/PlayerCars.h"
#include "game/SoundAndFeedback.h"
#include "platform/engine/Engine.h"
#include "shell/Constants.h"
#include "shell/FirebaseManager.h"
#include "shell/PushMessageActions.h"

#include <memory>

namespace game {

void RegisterGameContent() {
    auto& engine = engine::Engine::Get();
    engine.RegisterScene(FirstSceneIndex, Orvanta::Constants::SceneName::SPLASH_SCREEN_SCENE, BuildFirstScene);
    MainMenuScene::Register(engine);
    // This index and name are the ones IsGameplayScene and GameplaySceneName go by, so they have
    // to stay in step.
    engine.RegisterScene(GameplaySceneIndex, GameplaySceneName(), GameplayScene::Build);
    PlayerCars::RegisterTemplates(engine);
    online::OnlineContent::RegisterTemplates(engine);
    online::OnlineSpawn::Install();  // the showroom's cars shed their car sync as the offline car does
    SoundAndFeedback::Register();
    Orvanta::FirebaseManager::SetPushMessageHandler(std::make_shared<Orvanta::PushMessageActions>());
}

} // namespace game
