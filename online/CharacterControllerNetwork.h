#pragma once
#include "platform/engine/Quaternion.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/RejectLog.h"

namespace Orvanta {

// Moves the copies of an on-foot character: the owner streams its pose and the animator's
// "isWalking", "isRunning" and "isJumping"; a copy sets the flags at once and eases its pose toward
// the received one (a tenth of a second's time constant). A copy's own walkers are switched off.
// Main thread only.
class CharacterControllerNetwork final : public engine::Script, public net::ObservedComponent {
public:
    static constexpr float kFollowPerSecond = 10.0f;

    engine::Vector3 networkPosition;
    engine::Quaternion networkRotation = engine::Quaternion::identity();
    bool stateReceived = false;

    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    bool IsCopy() const;
    net::RejectLog _rejects;
};

} // namespace Orvanta
