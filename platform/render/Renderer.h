#pragma once
#include "platform/render/Material.h"

#include "platform/engine/Behaviour.h"

#include <vector>

namespace render {

// Draws the mesh of its object. Headless: only what the game switches is kept (the enabled flag,
// the materials and shadow casting), so tests can see what a detail level turns off.
class Renderer final : public engine::Behaviour {
public:
    std::vector<MaterialRef> materials;
    bool castShadows = true;

    // Drawn this frame: enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }
};

} // namespace render
