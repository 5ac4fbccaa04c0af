#pragma once
#include "platform/engine/Collision.h"
#include "platform/engine/Script.h"

// What the damage component hands every collision it accepts (the car's crash detector, which
// drives the HUD's crack overlay); found on the damage component's object or above it.
class VHX_DamageCollisionListener : public engine::Script {
public:
    virtual void OnCollision(const engine::Collision& collision) = 0;
};
