/*
 * Attaches the animation components to a HUD canvas that has already been built. Elements are
 * found by their path below the canvas, so the paths must match the names given in
 * BuildGameplayHud, and one that is not found is skipped. The crack overlay is created here as
 * well, after the panels.
 */
#include "core/SK_HudAnimations.h"

#include "core/LocalDamageVisuals.h"
#include "core/SK_AnimateTextOnChange.h"
#include "core/SK_ButtonSlideAnimation.h"
#include "core/SK_CountAnimation.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace core {
namespace {

engine::GameObject* At(engine::GameObject& canvas, const char* path) {
    engine::Transform* t = canvas.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A shake only: with no clip beside the label a colour change would never fade back.
void ShakeOnChange(engine::GameObject* label) {
    if (!label) return;
    auto& flash = label->AddComponent<SK_AnimateTextOnChange>();
    flash.shake = true;
    flash.shakeRange = 6.0f;
}

SK_ButtonSlideAnimation* Slide(engine::GameObject* label, SK_ButtonSlideAnimation::SlideFrom from,
                                SK_ButtonSlideAnimation* after) {
    if (!label) return nullptr;
    auto& slide = label->AddComponent<SK_ButtonSlideAnimation>();
    slide.slideFrom = from;
    // The link is set on the later slide, which names the one it waits for. The first slide of a
    // chain passes null and waits for none.
    if (after) slide.playWhenThisEnds = after;
    return &slide;
}

} // namespace

void AddHudAnimations(engine::GameObject& hudCanvas) {
    ShakeOnChange(At(hudCanvas, "GamePlayPanel/CurrentPointsPanel/CurrentPoints"));
    ShakeOnChange(At(hudCanvas, "GamePlayPanel/CurrentMP"));
    ShakeOnChange(At(hudCanvas, "GamePlayPanel/TotalPointsPanel/TotalPoints"));

    using From = SK_ButtonSlideAnimation::SlideFrom;
    // The points count up once they are in; the award ("43 $") is no bare number and only slides.
    engine::GameObject* totalPoints = At(hudCanvas, "GameOverPanel/TotalPoints");
    // Null when the label is missing; the award then slides without waiting.
    SK_ButtonSlideAnimation* points = Slide(totalPoints, From::Left, nullptr);
    if (totalPoints) totalPoints->AddComponent<SK_CountAnimation>();
    Slide(At(hudCanvas, "GameOverPanel/TotalAward"), From::Right, points);

    auto& overlay = engine::GameObject::Create("DamageOverlay", &hudCanvas.transform());
    overlay.AddComponent<ui::RectTransform>();
    auto& cracks = overlay.AddComponent<Orvanta::LocalDamageVisuals>();
    // One image per damage threshold, appended in the same order, so crackImages[i] belongs to
    // damageThresholds[i]. Index 0 gives the object "Crack 1" with the sprite "ScreenCrack1".
    for (std::size_t i = 0; i < cracks.damageThresholds.size(); ++i) {
        auto& crack = engine::GameObject::Create("Crack " + std::to_string(i + 1), &overlay.transform());
        crack.AddComponent<ui::RectTransform>();
        auto& image = crack.AddComponent<ui::Image>();
        image.SetSprite("ScreenCrack" + std::to_string(i + 1));
        // Cracks are only drawn; as pointer targets they could take clicks meant for the buttons
        // beneath.
        image.SetRaycastTarget(false);
        cracks.crackImages.emplace_back(&image);
    }
}

} // namespace core
