/*
 * Shows crack images on the HUD for a given damage and vibrates the device. ApplyDamage gets the
 * number of cracks from CrackCount and starts a separate fade in, hold and fade out for each
 * image, so nothing has to be hidden by the caller.
 */
#include "core/LocalDamageVisuals.h"

#include "platform/app/Vibration.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"

#include <fmt/format.h>

#include <algorithm>

namespace Orvanta {

void LocalDamageVisuals::OnStarted() {
    // Crashes arrive inside physics steps: the tweens' system must be there before one does.
    (void)tween::TweenSystem::Get();
    for (const auto& ref : crackImages)
        if (ui::Image* image = ref.Get()) image->SetAlpha(0.0f);
    engine::Log::Info("[LocalDamageVisuals] Initialized. Crack images hidden.");
}

// The last threshold reached wins, so the list must ascend. Damage 50 passes 10, 20, 35 and 50 and
// gives 4; damage 3 passes none and still gives 1.
int LocalDamageVisuals::CrackCount(float damage) const {
    int count = 1;
    for (std::size_t i = 0; i < damageThresholds.size(); ++i)
        if (damage >= damageThresholds[i]) count = static_cast<int>(i) + 1;
    return count;
}

void LocalDamageVisuals::ApplyDamage(float damage) {
    const int count = CrackCount(damage);
    engine::Log::Info(fmt::format("[LocalDamageVisuals] Damage received: {}, cracks to show: {}", damage, count));
    device::Vibration::Vibrate();
    // A scene with fewer images than cracks shows the images it has.
    const int shown = std::min(count, static_cast<int>(crackImages.size()));
    for (int i = 0; i < shown; ++i) {
        ui::Image* image = crackImages[static_cast<std::size_t>(i)].Get();
        if (!image) continue;
        // The first crack is a quick flash of 0.1 + 0.5 + 0.1 = 0.7 s by default; the others last
        // 0.3 + 1.2 + 0.3 = 1.8 s.
        if (i == 0)
            ShowCrack(*image, fastFadeDuration, fastVisibleDuration);
        else
            ShowCrack(*image, fadeDuration, visibleDuration);
    }
}

void LocalDamageVisuals::ShowCrack(ui::Image& image, float fade, float visible) {
    engine::Log::Info("[LocalDamageVisuals] Showing crack: " + image.gameObject().name());
    // A new hit may come while the image is still fading; the old tween must stop or both would
    // drive the same alpha.
    tween::Tweens::Kill(image);
    const float peak = image.gameObject().name() == "Image" ? kFaintAlpha : 1.0f;
    // The fade out starts later, when the image may already be gone with its scene, so the
    // callback keeps a checked reference.
    engine::Ref<ui::Image> target(&image);
    tween::UiTweens::Fade(image, peak, fade).OnComplete([target, fade, visible] {
        if (ui::Image* live = target.Get()) tween::UiTweens::Fade(*live, 0.0f, fade).SetDelay(visible);
    });
}

} // namespace Orvanta
