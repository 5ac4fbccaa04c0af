/*
 * Listens to the settings button while enabled and, on a press, swaps itself for the options
 * screen that OptionsScreens supplies. If no screen is found, the dialog stays open.
 */
#include "shell/LowFPSDialog.h"

#include "platform/engine/Engine.h"
#include "shell/Constants.h"
#include "shell/OptionsScreens.h"

namespace Orvanta {

void LowFPSDialog::OnEnabled() {
    if (_openSettingsButton) _listener = _openSettingsButton->onClick.AddListener([this] { OnOpenSettingsButtonClicked(); });
}

void LowFPSDialog::OnDisabled() {
    if (_openSettingsButton && _listener) _openSettingsButton->onClick.RemoveListener(_listener);
    _listener = 0;
}

void LowFPSDialog::OnOpenSettingsButtonClicked() {
    if (engine::Engine::Get().GetActiveScene().buildIndex() == Constants::SceneIndex::SPLASH_SCREEN_SCENE) return;
    // The main menu is asked first, the HUD only if that gives nothing; calling an empty
    // std::function would throw, hence the tests.
    engine::GameObject* screen = OptionsScreens::mainMenuOptionsMenu ? OptionsScreens::mainMenuOptionsMenu() : nullptr;
    if (!screen && OptionsScreens::hudOptionsPanel) screen = OptionsScreens::hudOptionsPanel();
    if (!screen) return;
    screen->SetActive(true);
    gameObject().SetActive(false);
}

} // namespace Orvanta
