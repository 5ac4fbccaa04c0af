#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

class SK_PlayerManager;

// A car's name tag drawn on the screen: the nickname of the player who owns the car, at the main
// camera's screen point of the car plus `offset` (its depth in metres as z), fully visible up to
// kOpaqueMetres away and gone by kFadedMetres. A car behind the camera puts the tag off the screen.
// Nothing in the game makes one. Main thread only.
class SK_PlayerNameTag final : public engine::Script {
public:
    static constexpr float kFadedMetres = 50.0f;
    static constexpr float kOpaqueMetres = 40.0f;  // where 5 - 5 * depth / 50 reaches 1
    static constexpr engine::Vector3 kOffScreen{0.0f, -5000.0f, 0.0f};

    engine::Vector3 offset;  // m, world, from the car's position
    engine::Ref<ui::CanvasGroup> cGroup;
    engine::Ref<ui::Text> playerName;

    void Initialize(SK_PlayerManager& player);
    // The canvas group's alpha for a tag at this depth (m), before the group clamps it to 0..1.
    static float AlphaAtDepth(float depthMetres);

protected:
    void OnAfterFrame() override;

private:
    engine::Ref<SK_PlayerManager> player;
    engine::Ref<render::Camera> _mainCamera;
};
