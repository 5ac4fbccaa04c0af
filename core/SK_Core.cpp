/*
 * Forwards each network state tick to an overridable handler that does nothing by default.
 */
#include "core/SK_Core.h"

void SK_Core::OnPhotonSerializeView(net::StateStream& /*stream*/, const net::MessageInfo& /*info*/) {}

void SK_Core::OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) {
    OnPhotonSerializeView(stream, info);
}
