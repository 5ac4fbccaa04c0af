#pragma once
#include "vehicle/VHX_GenericComponent.h"

#include <vector>

// A fuel pump's trigger volume: a car that stays in it is refilled at `refillSpeed`, once a physics
// step however many of its colliders are inside, when it has a fuel tank and a damage component.
class VHX_GasStation final : public VHX_GenericComponent {
public:
    float refillSpeed = 1.0f; // fuel units per second

protected:
    void OnTriggerStay(engine::Component& otherCollider) override;

private:
    double _stepTime = -1.0;              // the physics step the refilled cars belong to
    std::vector<const void*> _refilled;   // cars refilled in that step
};
