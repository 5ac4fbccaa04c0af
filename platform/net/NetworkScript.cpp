#include "platform/net/NetworkScript.h"

#include "platform/net/Network.h"

namespace net {

void NetworkScript::OnEnabled() { Network::Client().AddCallbackTarget(*this); }

// Also fine when the enabling hook never registered.
void NetworkScript::OnDisabled() { Network::Client().RemoveCallbackTarget(*this); }

} // namespace net
