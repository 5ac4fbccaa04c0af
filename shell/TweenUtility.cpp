/*
 * Builds fades, an endless blink and a jump with optional spin and scale pulse on top of the tween
 * kit. The fades share one template. The jump is driven by a plain 0 to 1 progress value whose
 * callback computes the position, while spin and pulse run beside it as endless tweens of their
 * own. Only the jump is returned, so the caller gets no handle on the other two.
 */
#include "shell/TweenUtility.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

#include <cmath>
#include <memory>

namespace Orvanta {
namespace {

template <class Widget>
tween::Tween Fade(Widget& widget, float from, float to, float duration, std::function<void()> onComplete) {
    // Set at once rather than at the first update, so a fade begins from `from` whatever the
    // opacity was before.
    widget.SetAlpha(from);
    tween::Tween fade = tween::UiTweens::Fade(widget, to, duration);
    if (onComplete) fade.OnComplete(std::move(onComplete));
    return fade;
}

// Height of the arcs at progress t (0..1): `jumps` parabolas, each 0 at its ends and 1 at its middle.
float ArcHeight(float t, int jumps) {
    // With 2 jumps, t = 0.25 gives phase 0.5 and height 1; t = 0.5 gives phase 1, whose fraction 0
    // puts the object back on the line between the jumps.
    const float phase = t * static_cast<float>(jumps);
    const float f = phase - std::floor(phase);
    return 4.0f * f * (1.0f - f);
}

} // namespace

tween::Tween TweenUtility::FadeIn(ui::Graphic& graphic, float duration, std::function<void()> onComplete) {
    return Fade(graphic, 0.0f, 1.0f, duration, std::move(onComplete));
}

tween::Tween TweenUtility::FadeIn(ui::CanvasGroup& group, float duration, std::function<void()> onComplete) {
    return Fade(group, 0.0f, 1.0f, duration, std::move(onComplete));
}

tween::Tween TweenUtility::FadeOut(ui::Graphic& graphic, float duration, std::function<void()> onComplete) {
    return Fade(graphic, 1.0f, 0.0f, duration, std::move(onComplete));
}

tween::Tween TweenUtility::FadeOut(ui::CanvasGroup& group, float duration, std::function<void()> onComplete) {
    return Fade(group, 1.0f, 0.0f, duration, std::move(onComplete));
}

void TweenUtility::SetAlpha(ui::Graphic& graphic, float alpha) { graphic.SetAlpha(alpha); }

tween::Tween TweenUtility::FadeInOutLoop(ui::Graphic& graphic, float fadeInDuration, float fadeOutDuration) {
    tween::Sequence loop;
    // Nothing sets the opacity beforehand, so the first fade starts from the current one. With
    // times of 1 s and 2 s, one round lasts 1 + 1 + 2 + 2 = 6 s.
    loop.Append(tween::UiTweens::Fade(graphic, 1.0f, fadeInDuration))
        .AppendInterval(fadeInDuration)
        .Append(tween::UiTweens::Fade(graphic, 0.0f, fadeOutDuration))
        .AppendInterval(fadeOutDuration);
    loop.SetLoops(-1).SetTarget(graphic);
    return loop;
}

tween::Tween TweenUtility::JumpRotateAndScale(engine::Transform& transform, engine::Vector3 targetPosition,
                                              float jumpPower, int numJumps, float duration,
                                              engine::Vector3 targetScale, bool rotate,
                                              std::function<void(engine::GameObject&)> onComplete) {
    engine::Ref<engine::Transform> ref(transform);
    // A count of 0 would make every arc flat, so at least one jump is made.
    const int jumps = numJumps < 1 ? 1 : numJumps;

    // No jump tween in the tween kit: a 0..1 progress drives the straight move plus the arcs.
    auto start = std::make_shared<engine::Vector3>(transform.position());
    tween::Tween jump = tween::Tweens::Value(0.0f, 1.0f, duration, [ref, start, targetPosition, jumpPower, jumps](float t) {
        if (!ref) return;
        // Sets the exact target at the end, free of rounding left by the interpolation.
        if (t >= 1.0f) {
            ref->SetPosition(targetPosition);
            return;
        }
        engine::Vector3 p = *start + (targetPosition - *start) * t;
        // The arc is added to the straight line: from y 0 to 2 with jumpPower 3 and one jump, the
        // middle is at 1 + 3 = 4.
        p.y += jumpPower * ArcHeight(t, jumps);
        ref->SetPosition(p);
    });
    jump.SetEase(tween::Ease::Linear).SetTarget(transform.gameObject());
    // The tween may begin later than it is built, so the start position is read again then; the
    // shared pointer lets the update callback see it.
    jump.OnStart([ref, start] {
        if (ref) *start = ref->position();
    });
    if (onComplete) {
        jump.OnComplete([ref, onComplete = std::move(onComplete)] {
            // If the object is gone by then, `onComplete` is not called.
            if (ref) onComplete(ref->gameObject());
        });
    }

    // Endless loops of no length would never advance.
    if (!rotate || !(duration > 0.0f)) return jump;

    // The spin adds up over the loops (a restart loop would snap back each time).
    const float anglePerLoop = engine::Random::Range(-360.0f, 360.0f);
    auto startRotation = std::make_shared<engine::Quaternion>(transform.localRotation());
    // Serves only as a clock; the turning happens in OnUpdate below.
    tween::Tween spin = tween::Tweens::Value(0.0f, 1.0f, duration, [](float) {});
    spin.SetEase(tween::Ease::Linear).SetLoops(-1).SetTarget(transform.gameObject());
    spin.OnStart([ref, startRotation] {
        if (ref) *startRotation = ref->localRotation();
    });
    // A strong reference held by the tween's own callback would form a cycle and keep the core
    // alive, hence the weak one.
    std::weak_ptr<tween::detail::TweenCore> spinCore = spin.Core();
    spin.OnUpdate([ref, startRotation, spinCore, anglePerLoop, duration] {
        auto core = spinCore.lock();
        if (!ref || !core) return;
        // With a duration of 2 s and 90 degrees per loop, 5 s elapsed give 2.5 * 90 = 225 degrees.
        // The remainder keeps the angle within one turn, so the float stays precise however long
        // the spin runs.
        const double turns = std::fmod(core->elapsed / duration * anglePerLoop, 360.0);
        ref->SetLocalRotation(*startRotation * engine::Quaternion::Euler(0.0f, 0.0f, static_cast<float>(turns)));
    });

    // For a 1 s jump the scaling waits 0.2 s and then needs 1 s to reach the target, so it is
    // still under way at landing.
    tween::Tweens::Scale(transform, targetScale, duration)
        .SetDelay(0.2f * duration)
        .SetLoops(-1, tween::LoopType::Yoyo);
    return jump;
}

} // namespace Orvanta
