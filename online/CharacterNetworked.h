#pragma once
#include "platform/engine/Script.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/RejectLog.h"

namespace Orvanta {

// The plainer of the two character streams: the owner streams its world pose and a copy takes each
// received pose at once, without smoothing (while seated in a car it rides with the car instead). A pose out of range is refused with a warning (once per
// sender). Main thread only.
class CharacterNetworked final : public engine::Script, public net::ObservedComponent {
public:
    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) override;

private:
    net::RejectLog _rejects;
};

} // namespace Orvanta
