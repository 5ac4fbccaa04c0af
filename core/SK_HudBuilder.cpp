/*
 * Builds user interface trees in code: one function makes the gameplay HUD, another the message
 * banner. Small helpers create the panels, labels, buttons and lists, and the builders store
 * references to them in the component that drives the canvas. Both hold back activation while they
 * work, so the components' hooks meet a finished and wired tree. Clicks go to the canvas manager
 * through a handle or, for pause and resume, to the gameplay manager found at that moment.
 */
#include "core/SK_HudBuilder.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_HudAnimations.h"
#include "core/SK_UIAnimator.h"
#include "core/SK_UICanvasManager.h"
#include "core/SK_UIFade.h"
#include "core/SK_UIInformer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace core {
namespace {

// The panels, labels, buttons and lists all start here, so each has its RectTransform before any
// other component is added.
engine::GameObject& Node(const std::string& name, engine::GameObject& parent) {
    auto& object = engine::GameObject::Create(name, &parent.transform());
    object.AddComponent<ui::RectTransform>();
    return object;
}

// The flag only sets the state the panel starts in. Children can still be added to a hidden panel,
// which is how the game-over and options panels are filled.
engine::GameObject& Panel(const std::string& name, engine::GameObject& parent, bool active) {
    auto& panel = Node(name, parent);
    panel.SetActive(active);
    return panel;
}

ui::Text& Label(const std::string& name, engine::GameObject& parent, std::string text, int fontSize = 32) {
    auto& label = Node(name, parent).AddComponent<ui::Text>(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(ui::TextAlignment::MiddleCenter);
    // Labels show values; a pointer over them reaches the buttons behind.
    label.SetRaycastTarget(false);
    return label;
}

ui::Button& MakeButton(const std::string& name, engine::GameObject& parent, std::string caption,
                       std::function<void()> onClick) {
    auto& object = Node(name, parent);
    // The image is what the pointer hits, since the caption made by Label ignores pointers.
    object.AddComponent<ui::Image>();
    auto& button = object.AddComponent<ui::Button>();
    Label("Text", object, std::move(caption), 28);
    button.onClick.AddListener(std::move(onClick));
    return button;
}

// A scroll list whose content holds the score lines; returns the content.
engine::Transform& ScoreList(const std::string& name, engine::GameObject& parent) {
    auto& list = Node(name, parent);
    // The scroll view moves the content, so score lines belong under this child and not under the
    // list itself.
    auto& content = Node("Content", list);
    list.AddComponent<ui::ScrollRect>().SetContent(&content.transform());
    return content.transform();
}

// A panel that fades in each time it is shown.
void FadeIn(engine::GameObject& panel) {
    panel.AddComponent<ui::CanvasGroup>();
    panel.AddComponent<SK_UIFade>();
}

// Pause is a scene control of the gameplay manager: it toggles the options panel and uploads the points.
void PauseRace() {
    // The manager is looked up at each click, not when the HUD is built, so the two may come into
    // being in either order.
    if (SK_GameplayManager* manager = SK_GameplayManager::Instance())
        manager->Pause();
    else
        engine::Log::Warning("HUD Pause ignored: the scene has no gameplay manager");
}

// A button handler of the HUD; a handle, so a click after the HUD is gone does nothing.
std::function<void()> HudCall(SK_UICanvasManager& hud, void (SK_UICanvasManager::*handler)()) {
    // The handle and the member pointer are copied into the closure, so it does not depend on the
    // `hud` reference after this call returns.
    return [target = engine::Ref<SK_UICanvasManager>(&hud), handler] {
        if (SK_UICanvasManager* live = target.Get()) (live->*handler)();
    };
}

} // namespace

engine::GameObject& BuildGameplayHud(engine::Transform* parent) {
    auto& engine = engine::Engine::Get();
    // Without this hold the canvas manager could start up before the fields below are set. Each
    // suspend must be paired with its resume, so an early return added in between would have to
    // resume too.
    engine.SuspendActivation();

    auto& canvas = engine::GameObject::Create("HUD Canvas", parent);
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>();
    auto& hud = canvas.AddComponent<SK_UICanvasManager>();

    // Live values.
    auto& gamePlay = Panel("GamePlayPanel", canvas, true);
    hud.gamePlayPanel = &gamePlay;
    auto& pointsPanel = Panel("CurrentPointsPanel", gamePlay, false);
    hud.currentPointsPanel = &pointsPanel;
    // This name is part of a path that AddHudAnimations searches for, as are those of CurrentMP,
    // TotalAward and both TotalPoints labels with their panels. Renaming or moving one here
    // without changing the path there drops its animation without a message.
    hud.currentPoints = &Label("CurrentPoints", pointsPanel, "0", 48);
    hud.currentCoins = &Label("CurrentCoins", gamePlay, "0");
    // The first text comes from MultiplierText as well, so its format is not written out a second
    // time here.
    hud.currentMP = &Label("CurrentMP", gamePlay, SK_UICanvasManager::MultiplierText(1));
    auto& combo = Node("ComboSlider", gamePlay).AddComponent<ui::Slider>();
    combo.SetInteractable(false); // a bar, not a control
    hud.comboSlider = &combo;
    hud.countDown = &Label("CountDown", gamePlay, "");
    auto& totalPanel = Panel("TotalPointsPanel", gamePlay, false);
    totalPanel.AddComponent<SK_UIAnimator>();
    hud.totalPointsPanel = &totalPanel;
    // totalPointsText is a list: this live label is its first entry and the label on the game-over
    // panel the second.
    hud.totalPointsText.emplace_back(&Label("TotalPoints", totalPanel, "0", 48));
    MakeButton("PauseButton", gamePlay, "II", PauseRace);
    hud._enterVehicleButton = &MakeButton("EnterVehicleButton", gamePlay, "Enter", HudCall(hud, &SK_UICanvasManager::EnterVehicle));
    hud._exitVehicleButton = &MakeButton("ExitVehicleButton", gamePlay, "Exit", HudCall(hud, &SK_UICanvasManager::ExitVehicle));
    // Shown by the gameplay manager once it knows whether the client is online.
    hud._enterVehicleButton->gameObject().SetActive(false);
    hud._exitVehicleButton->gameObject().SetActive(false);
    auto& multiplayer = Panel("MultiplayerPanel", gamePlay, true);
    hud.multiplayerPanel = &multiplayer;
    hud.networkPlayerScorePrefab = kNetworkPlayerScoreTemplate;
    hud.networkPlayerScoreContent = &ScoreList("NetworkPlayerScores", multiplayer);

    // End of race.
    auto& gameOver = Panel("GameOverPanel", canvas, false);
    FadeIn(gameOver);
    hud.gameOverPanel = &gameOver;
    hud.totalPointsText.emplace_back(&Label("TotalPoints", gameOver, "0", 48));
    hud.totalAwardText.emplace_back(&Label("TotalAward", gameOver, "0 $"));
    hud.totalDriftDistanceText.emplace_back(&Label("TotalDriftDistance", gameOver, "0 M"));
    hud.networkPlayerEndScorePrefab = kNetworkPlayerEndScoreTemplate;
    hud.networkPlayerEndScoreContent = &ScoreList("NetworkPlayerEndScores", gameOver);
    MakeButton("RestartButton", gameOver, "Restart", HudCall(hud, &SK_UICanvasManager::Restart));
    MakeButton("QuitButton", gameOver, "Quit", HudCall(hud, &SK_UICanvasManager::Quit));

    // In-game options, shown while paused.
    auto& options = Panel("OptionsPanel", canvas, false);
    FadeIn(options);
    hud.optionsPanel = &options;
    Node("Options", options);
    // The same toggle as the pause button: pressed while paused, it flips the state back.
    MakeButton("ResumeButton", options, "Resume", PauseRace);
    MakeButton("RestartButton", options, "Restart", HudCall(hud, &SK_UICanvasManager::Restart));
    MakeButton("QuitButton", options, "Quit", HudCall(hud, &SK_UICanvasManager::Quit));

    // Must follow the panels, since it looks the labels up by path, and precede the resume, so
    // that the added animations start together with the rest.
    AddHudAnimations(canvas);
    engine.ResumeActivation();
    return canvas;
}

engine::GameObject& BuildMessageBanner() {
    auto& engine = engine::Engine::Get();
    // Held for the same reason as the HUD: the banner component gets its text and animator before
    // its hooks run.
    engine.SuspendActivation();
    auto& canvas = engine::GameObject::Create("SK_UIInformer");
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>().SetSortingOrder(100); // above the screens it reports on
    auto& banner = canvas.AddComponent<SK_UIInformer>();
    banner.infoText = &Label("InfoText", canvas, "", 30);
    banner.animator = &canvas.AddComponent<SK_UIAnimator>();
    engine.ResumeActivation();
    return canvas;
}

} // namespace core
