#pragma once
#include "platform/ui/Graphic.h"

#include <string>

namespace ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };

// A sprite drawn on a canvas; a filled image shows fillAmount of it (bars, timers).
class Image : public Graphic {
public:
    const std::string& sprite() const { return _sprite; }  // sprite asset name, empty for none
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    ImageType type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1; NaN is ignored

private:
    std::string _sprite;
    ImageType _type = ImageType::Simple;
    float _fillAmount = 1.0f;
};

} // namespace ui
