#pragma once

class SK_MainMenuManager;

namespace game {

// The main menu's character screen and the stage it shows: the preview's spot beside the showroom
// car, the camera target there, the selection manager with every on-foot character of the online
// spawn in its numbering, and on the canvas
//   MainMenu/CharacterButton (opens the screen)
//   CharacterMenu: PreviousButton, NextButton, BackButton (back to the main screen)
// Built after the showroom stage and the canvas.
class CharacterMenu {
public:
    static constexpr const char* kScreen = "CharacterMenu";
    static constexpr const char* kSpawnPoint = "CharacterSpawnPoint";  // child of "Showroom"

    static void Build(SK_MainMenuManager& menu);
};

} // namespace game
