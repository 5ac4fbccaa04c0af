#pragma once
#include "platform/engine/Vector2.h"
#include "platform/tween/Tween.h"

namespace ui {
class CanvasGroup;
class Graphic;
class RectTransform;
}

namespace tween {

// Tweens of UI widgets: the alpha of a graphic (text, image) or a canvas group, and a widget's anchored
// position. Each is tied to its widget and stops quietly when the widget is destroyed.
class UiTweens {
public:
    UiTweens() = delete;

    static Tween Fade(ui::Graphic& graphic, float toAlpha, float duration);
    static Tween Fade(ui::CanvasGroup& group, float toAlpha, float duration);
    // Canvas pixels.
    static Tween AnchorPos(ui::RectTransform& rect, engine::Vector2 to, float duration);
    static Tween ShakeAnchorPos(ui::RectTransform& rect, float duration, engine::Vector2 strength, int vibrato = 10,
                                bool fadeOut = true);
};

} // namespace tween
