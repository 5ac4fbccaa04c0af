#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/net/NetworkView.h"

// A networked object of a random colour that every player sees alike: its owner draws the colour
// and sends it to the room, kept for later joiners; every client paints the object's renderer with
// it. Only the object's owner may recolour it.
class ChangeColor final : public engine::Script {
public:
    static constexpr const char* kRemoteCall = "ChangeColour"; // one Vector3: red, green, blue
    static constexpr const char* kColorProperty = "_Color";

    // Hue, saturation and value in 0..1 to an opaque colour.
    static engine::Color FromHSV(float hue, float saturation, float value);

protected:
    void OnCreated() override;
    void OnStarted() override;

private:
    void Receive(std::span<const net::Value> args, const net::MessageInfo& info);
    engine::Ref<net::NetworkView> photonView;
};
