/*
 * Builds alpha and anchored position tweens for UI widgets. Each factory captures the widget by
 * raw pointer in a getter and a setter, and Register ties the tween to that same widget before
 * adding it to the tween system, so the setter is not called on a destroyed widget.
 */
#include "platform/tween/UiTweens.h"

#include "platform/tween/PropertyTween.h"
#include "platform/tween/ShakeTween.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <memory>

namespace tween {
namespace {

// The target is a reference, so no tween made here is left untied. A negative or NaN duration
// becomes 0.
Tween Register(std::shared_ptr<detail::TweenCore> core, float duration, engine::Object& target) {
    core->duration = duration > 0.0f ? duration : 0.0f;
    Tween tween(core);
    tween.SetTarget(target);
    TweenSystem::Get().Add(core);
    return tween;
}

} // namespace

Tween UiTweens::Fade(ui::Graphic& graphic, float toAlpha, float duration) {
    ui::Graphic* g = &graphic;
    // Only the alpha is read and written, so a colour set while the fade runs keeps its red, green
    // and blue.
    return Register(std::make_shared<detail::PropertyTween<float>>([g] { return g->color().a; },
                                                                    [g](float a) { g->SetAlpha(a); }, toAlpha),
                    duration, graphic);
}

Tween UiTweens::Fade(ui::CanvasGroup& group, float toAlpha, float duration) {
    ui::CanvasGroup* g = &group;
    // The group's setter clamps, so an eased value of 1.1 is stored as 1, while a graphic stores
    // it as given.
    return Register(std::make_shared<detail::PropertyTween<float>>([g] { return g->alpha(); },
                                                                    [g](float a) { g->SetAlpha(a); }, toAlpha),
                    duration, group);
}

Tween UiTweens::AnchorPos(ui::RectTransform& rect, engine::Vector2 to, float duration) {
    ui::RectTransform* r = &rect;
    return Register(std::make_shared<detail::PropertyTween<engine::Vector2>>(
                        [r] { return r->anchoredPosition(); }, [r](engine::Vector2 p) { r->SetAnchoredPosition(p); }, to),
                    duration, rect);
}

// Strength is in the units of the anchored position, separately for x and y.
Tween UiTweens::ShakeAnchorPos(ui::RectTransform& rect, float duration, engine::Vector2 strength, int vibrato,
                               bool fadeOut) {
    ui::RectTransform* r = &rect;
    return Register(std::make_shared<detail::ShakeTween<engine::Vector2>>(
                        [r] { return r->anchoredPosition(); }, [r](engine::Vector2 p) { r->SetAnchoredPosition(p); },
                        strength, vibrato, fadeOut),
                    duration, rect);
}

} // namespace tween
