#pragma once
#include "platform/carkit/NeonHolder.h"
#include "platform/engine/Ref.h"
#include "platform/render/DecalProjector.h"

// The neon glow projector under the car that the neon manager paints.
class VHX_VehicleUpgrade_Neon final : public carkit::NeonHolder {
public:
    // Puts the material on the projector (null clears it); nothing when there is no projector.
    void SetNeonMaterial(carkit::MaterialRef material) override;
    // The projector on this object or an active child, cached once found.
    render::DecalProjector* Projector();

protected:
    void CreationStep() override;

private:
    engine::Ref<render::DecalProjector> _projector;
};
