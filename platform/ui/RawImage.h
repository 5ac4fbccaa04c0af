#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace ui {

// A run-time texture drawn on a canvas, as opposed to an Image's sprite asset.
class RawImage final : public Graphic {
public:
    const std::shared_ptr<const Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<const Texture> texture) { _texture = std::move(texture); }

private:
    std::shared_ptr<const Texture> _texture;
};

} // namespace ui
