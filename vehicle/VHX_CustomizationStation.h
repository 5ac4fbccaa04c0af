#pragma once
#include "vehicle/VHX_GenericComponent.h"

// A garage bay's trigger volume: a car with a customizer that drives in opens the customization panel.
class VHX_CustomizationStation final : public VHX_GenericComponent {
protected:
    void OnTriggerEnter(engine::Component& otherCollider) override;
};
