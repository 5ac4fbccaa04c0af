#pragma once
#include "platform/carkit/Material.h"
#include "vehicle/VHX_UIComponent.h"

// A garage button that puts its neon on the player's car, saved with the car's loadout.
class VHX_UI_Neon final : public VHX_UIComponent {
public:
    carkit::MaterialRef material;
    void Upgrade();
};
