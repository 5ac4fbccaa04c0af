/*
 * Paints a decal projector found on first use, and at creation gives a projector with untouched
 * settings the car's own.
 */
#include "vehicle/VHX_VehicleUpgrade_Decal.h"

#include "platform/engine/GameObject.h"

#include <utility>

render::DecalProjector* VHX_VehicleUpgrade_Decal::Projector() {
    if (!_projector) _projector = gameObject().GetComponentInChildren<render::DecalProjector>();
    return _projector.Get();
}

void VHX_VehicleUpgrade_Decal::SetDecal(carkit::MaterialRef material) {
    if (render::DecalProjector* projector = Projector()) projector->material = std::move(material);
}

void VHX_VehicleUpgrade_Decal::FitToCar(render::DecalProjector& projector) {
    const render::DecalProjector defaults;
    // One changed setting is enough to leave all three as they are, so a projector set up by hand
    // keeps its values.
    if (projector.scaleMode != defaults.scaleMode || !(projector.pivot == defaults.pivot) ||
        projector.drawDistance != defaults.drawDistance)
        return;
    projector.scaleMode = render::DecalScaleMode::InheritFromHierarchy;
    projector.pivot = {};
    projector.drawDistance = 500.0f;
}

void VHX_VehicleUpgrade_Decal::CreationStep() {
    // Only this object is searched, so a projector on a child is not fitted.
    if (auto* own = GetComponent<render::DecalProjector>()) FitToCar(*own);
}
