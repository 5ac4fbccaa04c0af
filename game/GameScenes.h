#pragma once
#include "shell/Constants.h"
#include "shell/RaceState.h"

#include <string>

namespace game {

// Build indices of the game's scenes: the first scene 0, the main menu 1, gameplay scenes from 2.
enum SceneIndex : int {
    FirstSceneIndex = 0,
    MainMenuIndex = 1,
    GameplaySceneIndex = 2,
};

// The gameplay scene's name, the one the shell's push message guard knows ("GameScene").
inline const std::string& GameplaySceneName() { return Orvanta::Constants::SceneName::GAMEPLAY_SCENE; }
inline bool IsGameplayScene(int buildIndex) { return buildIndex >= GameplaySceneIndex; }
// A race is under way: a gameplay scene's manager has started its race and not finished it. Code
// below the drift game (shell/) asks Orvanta::RaceState, which this reads.
inline bool IsRaceRunning() { return Orvanta::RaceState::IsRaceRunning(); }

// Registers every scene and template of the game with the engine.
void RegisterGameContent();

} // namespace game
