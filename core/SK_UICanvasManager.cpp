/*
 * Connects the race to the HUD in two ways: events switch panels and fill totals, while the frame
 * callbacks refresh what changes continuously. The spawn event supplies the scorer that the live
 * values are read from, and until then nothing live is drawn. Subscriptions last from OnEnabled to
 * OnDisabled. Score lines are made by comparing the manager's player registry with the lines that
 * already exist, each frame for the live list and at the finish for the final one. Button handlers
 * go the other way, into the gameplay manager.
 */
#include "core/SK_UICanvasManager.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_Numbers.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_Settings.h"
#include "core/SK_UIAnimator.h"
#include "core/SK_UIMessageReceiver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "shell/OptionsScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The events hand the scorer over as a reference, the manager's registry as a handle.
SK_PlayerManager* ScorerOf(SK_PlayerManager& scorer) { return &scorer; }
// Having both overloads lets one generic handler take a scorer in either form; a handle whose
// scorer is gone gives null.
SK_PlayerManager* ScorerOf(const engine::Ref<SK_PlayerManager>& scorer) { return scorer.Get(); }

// "{0:00}": at least two digits, more when larger; the sign in front of the padded digits.
std::string TwoDigits(int value) {
    // Widened before negating, because the smallest int has no positive counterpart in int.
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::string digits = std::to_string(magnitude);
    // 5 becomes "05", -5 becomes "-05" and 123 stays "123".
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string Whole(float value) { return SK_Numbers::F0(value); }
std::string Whole(int value) { return SK_Numbers::F0(value); }

void SetAll(const std::vector<engine::Ref<ui::Text>>& labels, const std::string& text) {
    for (const auto& label : labels)
        if (label) label->SetText(text);
}

void ShowPanel(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// Sends one message to every receiver on the panel and below it, as sending it by name would.
void SendToPanel(engine::GameObject& panel, void (SK_UIMessageReceiver::*message)()) {
    for (SK_UIMessageReceiver* receiver : panel.GetComponentsInChildren<SK_UIMessageReceiver>())
        (receiver->*message)();
}

// The action name serves only the warning; on null the button handlers do nothing more.
SK_GameplayManager* Manager(const char* action) {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager) engine::Log::Warning(std::string("HUD ") + action + " ignored: the scene has no gameplay manager");
    return manager;
}

} // namespace

SK_UICanvasManager* SK_UICanvasManager::Instance() {
    if (!instance) instance = engine::Engine::FindFirst<SK_UICanvasManager>();
    return instance.Get();
}

std::string SK_UICanvasManager::TimerText(float seconds) {
    // Only exactly -1 means no clock; other negative values go on to be formatted.
    if (seconds == -1.0f) return {};
    // Single precision throughout, as the clock is kept.
    const int minutes = SK_Numbers::Cut(seconds / 60.0f);
    const int wholeSeconds = SK_Numbers::Cut(std::fmod(seconds, 60.0f));
    // For 75.25 seconds the parts are 1, 15 and 7525 mod 100 = 25, giving "01:15:25".
    const int hundredths = SK_Numbers::Cut(std::fmod(seconds * 100.0f, 100.0f));
    return TwoDigits(minutes) + ":" + TwoDigits(wholeSeconds) + ":" + TwoDigits(hundredths);
}

std::string SK_UICanvasManager::MultiplierText(int multiplier) { return std::to_string(multiplier) + " X"; }

float SK_UICanvasManager::ComboFill(float totalDriftTime, float driftTime) {
    // A drift time of 0 in the settings would divide by zero: a running timer fills the bar.
    const float fill = totalDriftTime / driftTime;
    // An idle timer with a drift time of 0 is 0 / 0, which is NaN, and leaves the bar empty; 1.5
    // of 3 seconds gives 0.5.
    return std::isnan(fill) ? 0.0f : engine::Mathf::Clamp01(fill);
}

void SK_UICanvasManager::OnCreated() {
    // The panel then stays hidden until the race-started event shows it.
    if (deactiveGameplayPanelAtStart) ShowPanel(gamePlayPanel, false);
    // The low-frame-rate dialog opens the options panel of the scene's HUD.
    Orvanta::OptionsScreens::hudOptionsPanel = []() -> engine::GameObject* {
        // The HUD is looked up when the dialog asks, not captured here, so the callback can
        // outlive this HUD and still find the next scene's.
        SK_UICanvasManager* hud = Instance();
        return hud ? hud->optionsPanel.Get() : nullptr;
    };
}

void SK_UICanvasManager::OnEnabled() {
    // The ids are kept because OnDisabled needs them to remove these handlers.
    _spawnedId = SK_GameplayManager::OnPlayerSpawned.Subscribe(
        [this](auto&& scorer) { GameplayManager_OnPlayerSpawned(ScorerOf(scorer)); });
    _startedId = SK_GameplayManager::OnRaceStarted.Subscribe([this] { GameplayManager_OnRaceStarted(); });
    _finishedId = SK_GameplayManager::OnRaceFinished.Subscribe(
        [this](auto&& scorer) { GameplayManager_OnRaceFinished(ScorerOf(scorer)); });
    _pausedId = SK_GameplayManager::OnRacePaused.Subscribe([this](bool state) { GameplayManager_OnRacePaused(state); });
    _scoredId = SK_PlayerManager::OnDriftScoreAchieved.Subscribe(
        [this](auto&& scorer) { PlayerManager_OnScoreAchieved(ScorerOf(scorer)); });
}

void SK_UICanvasManager::OnDisabled() {
    // The events are static and outlive this object, so a handler left subscribed would be called
    // with a dangling this.
    SK_GameplayManager::OnPlayerSpawned.Unsubscribe(_spawnedId);
    SK_GameplayManager::OnRaceStarted.Unsubscribe(_startedId);
    SK_GameplayManager::OnRaceFinished.Unsubscribe(_finishedId);
    SK_GameplayManager::OnRacePaused.Unsubscribe(_pausedId);
    SK_PlayerManager::OnDriftScoreAchieved.Unsubscribe(_scoredId);
    _spawnedId = _startedId = _finishedId = _pausedId = _scoredId = 0;
}

void SK_UICanvasManager::EnterVehicle() {
    if (auto* manager = Manager("EnterVehicle")) manager->EnterVehicle();
}

void SK_UICanvasManager::ExitVehicle() {
    if (auto* manager = Manager("ExitVehicle")) manager->ExitVehicle();
}

void SK_UICanvasManager::Restart() {
    if (auto* manager = Manager("Restart")) manager->RestartRace();
}

void SK_UICanvasManager::Quit() {
    if (auto* manager = Manager("Quit")) manager->Quit();
}

// A later spawn replaces the scorer, and the live values follow the new car from then on.
void SK_UICanvasManager::GameplayManager_OnPlayerSpawned(SK_PlayerManager* Player) { player = Player; }

void SK_UICanvasManager::GameplayManager_OnRaceStarted() {
    ShowPanel(gamePlayPanel, true);
    ShowPanel(gameOverPanel, false);
}

void SK_UICanvasManager::GameplayManager_OnRacePaused(bool state) { ShowPanel(optionsPanel, state); }

void SK_UICanvasManager::PlayerManager_OnScoreAchieved(SK_PlayerManager* Player) {
    if (totalPointsPanel) {
        totalPointsPanel->SetActive(true);
        // Playing the default state from its start makes a second banked score replay the pop-up
        // even while the first is still showing.
        if (auto* animator = totalPointsPanel->GetComponent<SK_UIAnimator>()) animator->Play(0);
    }
    // What the profile was credited, not a rounding of the float sum.
    if (Player) SetAll(totalPointsText, Whole(Player->creditedDriftPoints));
}

// The panel is active and its labels are filled before the receivers get their messages, so a
// receiver that reads them finds the final figures. Without a scorer the labels keep their earlier
// text, but the panel and the player lines still appear.
void SK_UICanvasManager::GameplayManager_OnRaceFinished(SK_PlayerManager* Player) {
    ShowPanel(gamePlayPanel, false);
    ShowPanel(gameOverPanel, true);
    if (Player) {
        // FinishRace has credited the pending drift by now: these are the whole race's credits.
        SetAll(totalPointsText, Whole(Player->creditedDriftPoints));
        SetAll(totalAwardText, Whole(Player->creditedDriftCoins) + " $");
        SetAll(totalDriftDistanceText, Whole(Player->totalDriftDistance) + " M");
    }
    if (gameOverPanel) {
        SendToPanel(*gameOverPanel, &SK_UIMessageReceiver::Animate);
        // Tested again because a receiver's Animate may have removed the panel.
        if (gameOverPanel) SendToPanel(*gameOverPanel, &SK_UIMessageReceiver::GetNumber);
    }
    ListNetworkPlayersEndRace();
}

// Checking each frame gives a player who joins during the race a line without needing a join
// event.
void SK_UICanvasManager::OnFrame() { CheckNetworkPlayers(); }

void SK_UICanvasManager::CheckNetworkPlayers() {
    MakeMissingLines(networkPlayerScorePrefab, networkPlayerScoreContent.Get(), allNetworkPlayerScores,
                     _scoreTemplateBroken);
}

void SK_UICanvasManager::ListNetworkPlayersEndRace() {
    MakeMissingLines(networkPlayerEndScorePrefab, networkPlayerEndScoreContent.Get(), allNetworkPlayerEndScores,
                     _endScoreTemplateBroken);
}

// Only adds lines: one for each registered scorer not yet on a line in this list. The live and the
// final list each bring their own flag, so a broken template in one does not stop the other.
void SK_UICanvasManager::MakeMissingLines(const std::string& prefab, engine::Transform* content,
                                          std::vector<engine::Ref<SK_UI_NetworkPlayerLine>>& lines,
                                          bool& brokenTemplate) {
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    if (!manager) return;
    // The scorers already on a line, sorted: this runs every frame for every player in the room.
    std::vector<const SK_PlayerManager*> listed;
    listed.reserve(lines.size());
    for (const auto& line : lines)
        if (line) listed.push_back(line->player.Get());
    // Sorting once allows a binary search per player instead of a pass over all the lines.
    std::sort(listed.begin(), listed.end());
    for (const auto& entry : manager->allNetworkPlayers) {
        SK_PlayerManager* scorer = ScorerOf(entry.second);
        // A departed car equals none and every other departed car, so one line serves them all.
        const auto at = std::lower_bound(listed.begin(), listed.end(), scorer);
        // lower_bound gives the first entry not below the scorer, which may be a different one or
        // the end, so equality is still checked.
        if ((at != listed.end() && *at == scorer) || brokenTemplate) continue;
        // An empty path makes no copy and ends in the same error branch as a template without a
        // score line.
        engine::GameObject* copy = prefab.empty() ? nullptr : engine::Engine::Get().Instantiate(prefab, content);
        auto* line = copy ? copy->GetComponent<SK_UI_NetworkPlayerLine>() : nullptr;
        if (!line) {
            // Once is enough: every frame would make (and log) another broken copy.
            engine::Log::Error("HUD score line template '" + prefab + "' makes no score line; no lines are made");
            // The useless copy would otherwise stay under the content parent.
            if (copy) engine::Engine::Destroy(copy);
            brokenTemplate = true;
            continue;
        }
        line->player = scorer;
        lines.emplace_back(line);
        // Inserting in sorted position keeps the search valid for the remaining entries, and lets
        // a second departed car find the empty entry of the first.
        listed.insert(std::lower_bound(listed.begin(), listed.end(), scorer), scorer);
    }
}

// Drawing after the frame's updates shows this frame's values rather than the last one's.
void SK_UICanvasManager::OnAfterFrame() {
    if (SK_PlayerManager* car = player.Get()) DrawLiveValues(*car);
}

void SK_UICanvasManager::DrawLiveValues(const SK_PlayerManager& car) {
    if (currentPoints) currentPoints->SetText(Whole(car.currentDriftPoints));
    if (currentCoins) currentCoins->SetText(Whole(car.creditedDriftCoins));
    if (currentMP) currentMP->SetText(MultiplierText(car.currentMP));
    // Read once, so the bar and the points panel below are judged against the same drift time.
    const float driftTime = SK_Settings::Instance().driftTime;
    if (comboSlider) comboSlider->SetValue(ComboFill(car.totalDriftTime, driftTime));
    if (currentPointsPanel) {
        // Strictly greater: with a drift time of 3, a timer at exactly 3 fills the bar but does
        // not yet show the panel.
        const bool accruing = car.totalDriftTime > driftTime;
        // Skips the call when the panel is already in the wanted state. The state compared
        // includes the parents', so under a hidden parent the call repeats while points accrue.
        if (currentPointsPanel->activeInHierarchy() != accruing) currentPointsPanel->SetActive(accruing);
    }
    // Without a gameplay manager the clock keeps its last text.
    if (countDown) {
        if (SK_GameplayManager* manager = SK_GameplayManager::Instance())
            countDown->SetText(TimerText(manager->currentTimer));
    }
}
