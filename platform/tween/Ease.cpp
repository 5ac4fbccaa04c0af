/*
 * Maps progress to an interpolation factor with one closed formula per curve. Both ends are
 * settled before the switch, so the formulas only see t strictly between 0 and 1.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace tween {

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    // InExpo would start at 2^-10, about 0.001, and OutExpo would stop as far short of 1; the two
    // early returns make the ends exact.
    if (t >= 1.0f) return 1.0f;
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float s = kBackOvershoot;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine: return std::sin(t * pi / 2.0f);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * pi));
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
        float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
        // Both halves meet at 0.5: u is 1 at the end of the first and -1 at the start of the
        // second, where the s2 terms cancel.
        constexpr float s2 = s * 1.525f;
        if (t < 0.5f) {
            float u = 2.0f * t;
            return 0.5f * u * u * ((s2 + 1.0f) * u - s2);
        }
        float u = 2.0f * t - 2.0f;
        return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
    }
    }
    // Reached only by a value that is none of the enumerators.
    return t;
}

} // namespace tween
