#pragma once
#include "vehicle/VHX_GenericComponent.h"

// A street prop (a cone, a barrier) that wheel rays pass through and that breaks away a while after
// a hard hit.
class VHX_Prop final : public VHX_GenericComponent {
public:
    static constexpr float kBreakImpulse = 100.0f; // newton-seconds
    float destroyAfterCollision = 3.0f;            // s after the hit; 0 or less never breaks

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool _breaking = false;
};
