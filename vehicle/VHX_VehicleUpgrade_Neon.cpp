/*
 * Paints the neon projector through a cached lookup and, at creation, fits it by the same rule as
 * the decal projectors.
 */
#include "vehicle/VHX_VehicleUpgrade_Neon.h"

#include "platform/engine/GameObject.h"
#include "vehicle/VHX_VehicleUpgrade_Decal.h"

#include <utility>

render::DecalProjector* VHX_VehicleUpgrade_Neon::Projector() {
    if (!_projector) _projector = gameObject().GetComponentInChildren<render::DecalProjector>();
    return _projector.Get();
}

void VHX_VehicleUpgrade_Neon::SetNeonMaterial(carkit::MaterialRef material) {
    if (render::DecalProjector* projector = Projector()) projector->material = std::move(material);
}

void VHX_VehicleUpgrade_Neon::CreationStep() {
    // A projector on a child is painted but not fitted.
    if (auto* own = GetComponent<render::DecalProjector>()) VHX_VehicleUpgrade_Decal::FitToCar(*own);
}
