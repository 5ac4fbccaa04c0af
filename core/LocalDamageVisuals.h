#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <array>
#include <vector>

namespace ui {
class Image;
}

namespace Orvanta {

// The gameplay HUD's crack overlay: the car's crash detector hands it a damage of 0..100 and it shows
// one to six crack images that fade in and out on their own, and vibrates the device.
class LocalDamageVisuals final : public engine::Script {
public:
    static constexpr float kFaintAlpha = 0.4f;  // an image named exactly "Image" fades in only to this

    std::vector<engine::Ref<ui::Image>> crackImages;  // in order of growing damage
    float fadeDuration = 0.3f;        // s, second and later cracks
    float visibleDuration = 1.2f;     // s
    float fastFadeDuration = 0.1f;    // s, first crack
    float fastVisibleDuration = 0.5f; // s
    std::array<float, 6> damageThresholds{10.0f, 20.0f, 35.0f, 50.0f, 70.0f, 90.0f};

    void ApplyDamage(float damage);
    // 1-based position of the highest threshold the damage reaches, at least 1 (NaN reaches none).
    int CrackCount(float damage) const;

protected:
    void OnStarted() override;

private:
    void ShowCrack(ui::Image& image, float fade, float visible);
};

} // namespace Orvanta
