/*
 * On start, has the address loader drop its current scene and then load the main menu; without a
 * loader it logs an error and goes no further.
 */
#include "shell/SplashScreenController.h"

#include "platform/engine/Log.h"
#include "shell/AddressablesManager.h"

namespace Orvanta {

void SplashScreenController::OnStarted() {
    AddressablesManager* manager = AddressablesManager::Instance();
    if (!manager) {
        engine::Log::Error("The first scene has no AddressablesManager; the main menu cannot be loaded.");
        return;
    }
    manager->UnloadCurrentScene();
    manager->LoadMainScene();
}

} // namespace Orvanta
