#pragma once
#include "platform/engine/Script.h"

// A trigger volume at the edge of the city: a player car that enters it is carried back to the
// first spawn point of the gameplay manager.
class SK_CheckOutOfBounds : public engine::Script {
protected:
    void OnTriggerEnter(engine::Component& otherCollider) override;
};
