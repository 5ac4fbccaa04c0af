#pragma once

namespace tween {

// Easing curves: a tween's progress t in [0, 1] mapped to the interpolation factor.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,   // pulls back a little, then away
    OutBack,  // overshoots, then settles
    InOutBack,
};

// The ease a tween gets when none is set (a sequence's own default is Linear).
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the back eases (about 10 %).
inline constexpr float kBackOvershoot = 1.70158f;

// t outside [0, 1] is clamped; the result is 0 at t = 0 and 1 at t = 1 for every curve.
float Evaluate(Ease ease, float t);

} // namespace tween
