/*
 * Registers an empty scene builder under the main menu's address, so loading that name succeeds
 * and creates no objects.
 */
#include "game/MainMenuPlaceholder.h"

#include "platform/engine/Engine.h"
#include "shell/AddressablesManager.h"

#include <string>

namespace game {

void BuildMainMenuPlaceholder(engine::Scene&) {}

void RegisterMainMenuPlaceholder(engine::Engine& engine) {
    engine.RegisterSceneByName(std::string(Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS), BuildMainMenuPlaceholder);
}

} // namespace game
