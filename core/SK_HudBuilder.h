#pragma once

namespace engine {
class GameObject;
class Transform;
}

namespace core {

// Template paths the HUD copies for its score lines; the online layer registers them.
inline constexpr const char* kNetworkPlayerScoreTemplate = "UI/SK_UI_NetworkPlayerScore";
inline constexpr const char* kNetworkPlayerEndScoreTemplate = "UI/SK_UI_NetworkPlayerEndScore";

// Builds the gameplay HUD canvas under `parent` (a root object when null) with every element the HUD
// uses, wired to its SK_UICanvasManager, and returns the canvas object:
//   HUD Canvas
//     GamePlayPanel: CurrentPointsPanel/CurrentPoints, CurrentCoins, CurrentMP, ComboSlider, CountDown,
//                    TotalPointsPanel/TotalPoints, PauseButton, EnterVehicleButton, ExitVehicleButton,
//                    MultiplayerPanel/NetworkPlayerScores/Content
//     GameOverPanel: TotalPoints, TotalAward, TotalDriftDistance, NetworkPlayerEndScores/Content,
//                    RestartButton, QuitButton
//     OptionsPanel: Options (the options controls' place), ResumeButton, RestartButton, QuitButton
//     DamageOverlay: Crack 1 .. Crack 6 (the crack overlay), with the HUD's animations (SK_HudAnimations)
// The hooks of the new objects run once the whole tree exists.
engine::GameObject& BuildGameplayHud(engine::Transform* parent = nullptr);

// Builds the message banner (SK_UIInformer) as a root canvas of its own, so it can be kept across
// scene loads, and returns its object.
engine::GameObject& BuildMessageBanner();

} // namespace core
