/*
 * Drives a label from a number tween: each update writes the current value rounded down, and an
 * optional pop follows once the count completes. The callbacks hold a checked reference, so a
 * label destroyed midway is skipped.
 */
#include "shell/TextExtensions.h"

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Orvanta {
namespace {

constexpr float kPopScale = 1.2f;
constexpr float kPopSeconds = 0.3f;

// Whole-number part towards minus infinity. Printed from the double, so huge or non-finite values
// cannot overflow an integer conversion; adding 0 turns -0 into 0.
std::string FloorText(float value) {
    // The largest float prints as 39 digits, so 64 bytes also hold the sign and terminator.
    char buffer[64];
    // Floor, not truncation: 2.7 gives "2" and -0.5 gives "-1".
    std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(static_cast<double>(value)) + 0.0);
    return buffer;
}

} // namespace

tween::Tween TextExtensions::AnimateNumberChange(ui::Text& label, float startValue, float targetValue, float duration,
                                                 tween::Ease ease, bool scaleEffect) {
    engine::Ref<ui::Text> ref(label);
    tween::Tween count = tween::Tweens::Value(startValue, targetValue, duration, [ref](float value) {
        if (ref) ref->SetText(FloorText(value));
    });
    count.SetEase(ease).SetTarget(label);
    if (scaleEffect) {
        count.OnComplete([ref] {
            if (!ref) return;
            // A separate sequence started after the count, so its 0.6 s are not part of the
            // returned tween.
            tween::Sequence pop;
            pop.Append(tween::Tweens::Scale(ref->transform(), kPopScale, kPopSeconds))
                .Append(tween::Tweens::Scale(ref->transform(), 1.0f, kPopSeconds));
            pop.SetTarget(*ref);
        });
    }
    return count;
}

} // namespace Orvanta
