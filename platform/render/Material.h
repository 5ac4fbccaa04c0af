#pragma once
#include "platform/engine/Color.h"

#include <memory>
#include <string>

namespace render {

// What a surface is drawn with. Shared between the renderers and projectors that use it, so a
// material list of a part manager can hand the same one to many cars.
struct Material {
    std::string name;
    engine::Color color = engine::Color::white();
    std::string texture; // asset name; empty draws the colour alone

    static std::shared_ptr<const Material> Make(std::string name, engine::Color color = engine::Color::white(),
                                                std::string texture = {}) {
        return std::make_shared<const Material>(Material{std::move(name), color, std::move(texture)});
    }
};

using MaterialRef = std::shared_ptr<const Material>;

} // namespace render
