#pragma once
#include "platform/engine/Vector3.h"
#include "platform/tween/Tween.h"

#include <functional>

namespace engine {
class GameObject;
class Transform;
}
namespace ui {
class CanvasGroup;
class Graphic;
}

namespace Orvanta {

// Small tween recipes of the maker's layer. Each tween is tied to the widget or object it moves and
// stops quietly when that is destroyed. Durations in seconds of game time.
class TweenUtility {
public:
    TweenUtility() = delete;

    // Opacity set to 0, tweened to 1, then `onComplete`.
    static tween::Tween FadeIn(ui::Graphic& graphic, float duration, std::function<void()> onComplete = {});
    static tween::Tween FadeIn(ui::CanvasGroup& group, float duration, std::function<void()> onComplete = {});
    // Opacity set to 1, tweened to 0, then `onComplete`.
    static tween::Tween FadeOut(ui::Graphic& graphic, float duration, std::function<void()> onComplete = {});
    static tween::Tween FadeOut(ui::CanvasGroup& group, float duration, std::function<void()> onComplete = {});

    static void SetAlpha(ui::Graphic& graphic, float alpha);

    // Endless: fade in and hold for the fade-in time, fade out and hold for the fade-out time.
    static tween::Tween FadeInOutLoop(ui::Graphic& graphic, float fadeInDuration, float fadeOutDuration);

    // Jumps to `targetPosition` (world, `numJumps` arcs of `jumpPower` metres up) over `duration`, then
    // calls `onComplete` with the object. With `rotate`, the object also spins about the depth axis by a
    // random angle in [-360, 360] degrees per `duration`, endlessly; after 0.2 of the jump's duration its
    // scale starts going to `targetScale` and back, endlessly. Returns the jump.
    static tween::Tween JumpRotateAndScale(engine::Transform& transform, engine::Vector3 targetPosition,
                                           float jumpPower, int numJumps, float duration,
                                           engine::Vector3 targetScale, bool rotate,
                                           std::function<void(engine::GameObject&)> onComplete = {});
};

} // namespace Orvanta
