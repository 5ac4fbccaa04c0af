#pragma once
#include "platform/net/MessageInfo.h"
#include "platform/net/NetworkScript.h"
#include "platform/net/ObservedComponent.h"
#include "platform/net/StateStream.h"

// Base of the drift game's networked scripts (the gameplay manager and the drift scorer): it takes the
// multiplayer client's callbacks while enabled and can be observed by a network view, whose state ticks
// arrive at OnPhotonSerializeView.
class SK_Core : public net::NetworkScript, public net::ObservedComponent {
public:
    // One state tick: the owner writes its segment, every other client reads it. Nothing by default.
    virtual void OnPhotonSerializeView(net::StateStream& stream, const net::MessageInfo& info);

    void OnSerializeView(net::StateStream& stream, const net::MessageInfo& info) final;
};
