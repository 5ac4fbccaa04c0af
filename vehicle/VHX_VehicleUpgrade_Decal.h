#pragma once
#include "platform/carkit/DecalHolder.h"
#include "platform/engine/Ref.h"
#include "platform/render/DecalProjector.h"

// One of the car's decal projectors (front, back, left or right) that the decal manager paints.
class VHX_VehicleUpgrade_Decal final : public carkit::DecalHolder {
public:
    // Puts the material on the projector (null clears it); nothing when there is no projector.
    void SetDecal(carkit::MaterialRef material) override;
    // The projector on this object or an active child, cached once found.
    render::DecalProjector* Projector();
    // A projector still at the pipeline's defaults takes its scale from the car, pivot (0, 0, 0)
    // and draw distance 500 m (what the car's set-up does to its projectors).
    static void FitToCar(render::DecalProjector& projector);

protected:
    void CreationStep() override;

private:
    engine::Ref<render::DecalProjector> _projector;
};
