#pragma once

namespace game {

// Build indices of the game's scenes: the first scene 0, the main menu 1, gameplay scenes from 2.
enum SceneIndex : int {
    FirstSceneIndex = 0,
    MainMenuIndex = 1,
    GameplaySceneIndex = 2,
};

// Registers every scene and template of the game with the engine.
void RegisterGameContent();

} // namespace game
