#pragma once

namespace engine {
class GameObject;
}

namespace core {

// The HUD's animations on the canvas BuildGameplayHud made: the live labels flash and shake when
// they change, the game-over totals slide in one after the other and count up, and a crack overlay
// (DamageOverlay/Crack 1 .. Crack 6, LocalDamageVisuals) shows the car's frontal crashes.
void AddHudAnimations(engine::GameObject& hudCanvas);

} // namespace core
