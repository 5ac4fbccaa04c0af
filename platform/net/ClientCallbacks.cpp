/*
 * Passes each callback target to Network::Forget as it is destroyed.
 */
#include "platform/net/ClientCallbacks.h"

#include "platform/net/Network.h"

namespace net {

ClientCallbacks::~ClientCallbacks() { Network::Forget(*this); }

} // namespace net
