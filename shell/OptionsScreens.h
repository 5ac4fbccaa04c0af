#pragma once
#include <functional>

namespace engine {
class GameObject;
}

namespace Orvanta {

// Where the low-frame-rate dialog finds the options screen of the scene it is in. The main menu manager
// and the gameplay HUD canvas fill these in; each returns null while its scene has none.
struct OptionsScreens {
    // The main menu manager's optionsMenu.
    static inline std::function<engine::GameObject*()> mainMenuOptionsMenu;
    // The gameplay HUD canvas's optionsPanel.
    static inline std::function<engine::GameObject*()> hudOptionsPanel;
};

} // namespace Orvanta
