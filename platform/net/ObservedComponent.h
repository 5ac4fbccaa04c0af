#pragma once
#include "platform/net/MessageInfo.h"
#include "platform/net/StateStream.h"

namespace net {

// A component whose state a network view streams: on the owner it writes its segment, on every other
// client it reads the same segment back, in the order of the view's observed list.
class ObservedComponent {
public:
    virtual void OnSerializeView(StateStream& stream, const MessageInfo& info) = 0;

protected:
    ObservedComponent() = default;
    ~ObservedComponent() = default;
};

} // namespace net
