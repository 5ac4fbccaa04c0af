/*
 * Gives a networked object one random colour shared by all clients. The owner draws it in
 * OnStarted and sends it to everyone, itself included, so painting happens only in Receive.
 * Receive checks the sender and the payload before it touches the renderer.
 */
#include "core/ChangeColor.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/Network.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <cmath>

// The hue picks one of six sectors and the position inside it. Hue 0.25, saturation 0.5 and value
// 0.8 give h 1.5, c 0.4, x 0.2 and m 0.4, so sector 1 yields (0.6, 0.8, 0.4). A hue of 1 wraps to
// 0, and a negative hue counts as 0.
engine::Color ChangeColor::FromHSV(float hue, float saturation, float value) {
    const float h = std::fmod(std::fmax(hue, 0.0f), 1.0f) * 6.0f;
    const float c = value * saturation;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = value - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, 1.0f};
}

void ChangeColor::OnCreated() {
    photonView = GetComponent<net::NetworkView>();
    // Registered at creation so the handler exists before OnStarted sends the call. It holds a
    // reference that is tested on arrival, so a call that outlives this component is dropped.
    if (net::NetworkView* view = photonView.Get())
        view->AddRemoteCall(kRemoteCall, [self = engine::Ref<ChangeColor>(this)](auto args, const auto& info) {
            if (self) self->Receive(args, info);
        });
}

void ChangeColor::OnStarted() {
    net::NetworkView* view = photonView.Get();
    // Only the owner draws; if every client did, each would send a different colour.
    if (!view || !view->IsMine()) return;
    const engine::Color c = FromHSV(engine::Random::Value(), engine::Random::Value(), engine::Random::Value());
    (void)net::Network::Client().SendRemoteCall(*view, kRemoteCall, net::RemoteCallTarget::All, true,
                                                {engine::Vector3(c.r, c.g, c.b)});
}

void ChangeColor::Receive(std::span<const net::Value> args, const net::MessageInfo& info) {
    const net::NetworkView* view = photonView.Get();
    if (!view) return;
    // From the owner only (a local call has no sender).
    if (info.senderActor >= 0 && info.senderActor != view->ownerActor()) {
        engine::Log::Warning("ChangeColour on " + gameObject().name() + " from player " +
                             std::to_string(info.senderActor) + ", who does not own it, ignored");
        return;
    }
    // Exactly one vector is accepted. The finite test keeps NaN and infinity out of the material;
    // the range itself is not checked.
    const auto* rgb = args.size() == 1 ? std::get_if<engine::Vector3>(&args[0]) : nullptr;
    if (!rgb || !std::isfinite(rgb->x) || !std::isfinite(rgb->y) || !std::isfinite(rgb->z)) {
        engine::Log::Warning("ChangeColour on " + gameObject().name() + " without a colour, ignored");
        return;
    }
    auto* renderer = GetComponent<render::Renderer>();
    if (!renderer) return;
    const engine::Color colour{rgb->x, rgb->y, rgb->z, 1.0f};
    // A renderer without materials has nothing to copy from, so it receives a fresh one.
    if (renderer->materials.empty()) {
        renderer->materials.push_back(render::Material::Make(kColorProperty, colour));
        return;
    }
    // Materials are shared between objects: this one gets a copy of its own in the new colour.
    const render::MaterialRef& current = renderer->materials.front();
    // Name and texture are read from the old material before the assignment replaces it; other
    // settings are not carried over. An empty slot falls back to the property name and no texture.
    renderer->materials.front() = render::Material::Make(current ? current->name : kColorProperty, colour,
                                                         current ? current->texture : std::string());
}
