#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/physics/Rigidbody.h"

// A loose prop of the scenery: it rests asleep from the start until something touches it.
class SK_Prop final : public engine::Script {
protected:
    void OnStarted() override;

private:
    engine::Ref<physics::Rigidbody> rigid;
};
