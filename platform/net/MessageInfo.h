#pragma once

namespace net {

// Where a state or a remote call came from.
struct MessageInfo {
    int senderActor = -1; // actor number of the sending player; -1 when local or unknown
    double sentTimeSeconds = 0; // the service's clock when it was sent
    int viewId = 0; // the network view it travelled on, 0 for none
};

} // namespace net
