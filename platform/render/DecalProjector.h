#pragma once
#include "platform/render/Material.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector3.h"

namespace render {

enum class DecalScaleMode { ScaleInvariant = 0, InheritFromHierarchy = 1 };

// Projects a material along its object's forward axis onto what lies in its box (decals and the
// neon glow under a car). Defaults are the pipeline's for a new projector.
class DecalProjector final : public engine::Behaviour {
public:
    MaterialRef material;
    engine::Vector3 size{1.0f, 1.0f, 1.0f};   // m: width, height, depth of the box
    engine::Vector3 pivot{0.0f, 0.0f, 0.5f};  // m, box centre relative to the object
    float drawDistance = 1000.0f;             // m from the camera beyond which it is not drawn
    float fadeFactor = 1.0f;                  // 0..1 opacity
    DecalScaleMode scaleMode = DecalScaleMode::ScaleInvariant;

    // Projecting anything now.
    bool isProjecting() const { return isActiveAndEnabled() && material != nullptr && fadeFactor > 0.0f; }
};

} // namespace render
