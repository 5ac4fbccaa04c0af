#pragma once
#include "core/SK_UI_NetworkPlayerLine.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class SK_PlayerManager;

// The HUD canvas of a gameplay scene: draws the local car's live drift values after every frame, pops
// up the banked total, shows the in-game options while paused, fills the end-of-race totals, makes one
// score line per network player and offers the handlers of the HUD's buttons. It listens to the
// gameplay manager's and the scorer's events and never writes their state. Main thread only.
class SK_UICanvasManager final : public engine::Script {
public:
    // The cached HUD, found again (first active one in the loaded scenes) once the cached one is gone;
    // null when the scene has no active HUD.
    static SK_UICanvasManager* Instance();

    // ---- run-time state
    engine::Ref<SK_PlayerManager> player; // the local car's scorer, once the manager has spawned it

    // ---- scene data
    engine::Ref<engine::GameObject> gamePlayPanel;
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::GameObject> optionsPanel;
    engine::Ref<engine::GameObject> currentPointsPanel; // shown only while points accrue
    engine::Ref<engine::GameObject> totalPointsPanel;   // the banked-total pop-up, with an SK_UIAnimator
    engine::Ref<engine::GameObject> multiplayerPanel;   // held for the scene only
    engine::Ref<ui::Text> currentPoints;
    engine::Ref<ui::Text> currentCoins;
    engine::Ref<ui::Text> currentMP;
    std::vector<engine::Ref<ui::Text>> totalPointsText;
    std::vector<engine::Ref<ui::Text>> totalAwardText;
    std::vector<engine::Ref<ui::Text>> totalDriftDistanceText;
    engine::Ref<ui::Slider> comboSlider; // 0..1
    engine::Ref<ui::Text> countDown;
    bool deactiveGameplayPanelAtStart = true;
    std::string networkPlayerScorePrefab; // template path of a live score line
    engine::Ref<engine::Transform> networkPlayerScoreContent;
    std::string networkPlayerEndScorePrefab; // template path of an end-of-race line
    engine::Ref<engine::Transform> networkPlayerEndScoreContent;
    engine::Ref<ui::Button> _enterVehicleButton;
    engine::Ref<ui::Button> _exitVehicleButton;

    // ---- run-time state: the lines made so far (children of their content parents)
    std::vector<engine::Ref<SK_UI_NetworkPlayerLine>> allNetworkPlayerScores;
    std::vector<engine::Ref<SK_UI_NetworkPlayerLine>> allNetworkPlayerEndScores;

    // Handlers of the HUD's buttons, passed on to the gameplay manager.
    void EnterVehicle();
    void ExitVehicle();
    void Restart();
    void Quit();

    // The race timer "mm:ss:hh" (each part at least two digits); empty at exactly -1 seconds.
    static std::string TimerText(float seconds);
    // The multiplier as the HUD writes it: "2 X".
    static std::string MultiplierText(int multiplier);
    // The combo bar's fill for a drift timer and the settings' drift time, 0..1.
    static float ComboFill(float totalDriftTime, float driftTime);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void GameplayManager_OnPlayerSpawned(SK_PlayerManager* Player);
    void GameplayManager_OnRaceStarted();
    void GameplayManager_OnRaceFinished(SK_PlayerManager* Player);
    void GameplayManager_OnRacePaused(bool state);
    void PlayerManager_OnScoreAchieved(SK_PlayerManager* Player);
    void CheckNetworkPlayers();
    void ListNetworkPlayersEndRace();
    void MakeMissingLines(const std::string& prefab, engine::Transform* content,
                          std::vector<engine::Ref<SK_UI_NetworkPlayerLine>>& lines, bool& brokenTemplate);
    void DrawLiveValues(const SK_PlayerManager& car);

    static inline engine::Ref<SK_UICanvasManager> instance;
    int _spawnedId = 0, _startedId = 0, _finishedId = 0, _pausedId = 0, _scoredId = 0; // event subscriptions
    bool _scoreTemplateBroken = false;
    bool _endScoreTemplateBroken = false;
};
