#pragma once
#include "vehicle/VHX_UIComponent.h"

// A garage button that fits spoiler `index` to the player's car, saved with the car's loadout.
class VHX_UI_Spoiler final : public VHX_UIComponent {
public:
    int index = 0;
    void OnClick();
};
