/*
 * On creation the prop's colliders are told to ignore the wheel collider layer, on enable it takes
 * the configured prop layer and its body is put to sleep, and a hard enough collision schedules
 * its destruction. Missing settings or an unknown layer name skip only the layer step concerned.
 */
#include "vehicle/VHX_Prop.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

void VHX_Prop::OnCreated() {
    const carkit::VehicleSettings* settings = VHXSettings();
    if (!settings) return;
    const int wheels = physics::Layers::NameToLayer(settings->wheelColliderLayer);
    // An unknown layer name is no layer: nothing to exclude.
    if (wheels < 0) {
        engine::Log::Warning("VHX_Prop: no layer named \"" + settings->wheelColliderLayer + "\"");
        return;
    }
    // The wheel layer is added to the layers already excluded, so exclusions set on a collider
    // earlier survive.
    for (physics::Collider* collider : gameObject().GetComponentsInChildren<physics::Collider>(true))
        collider->SetExcludeLayers(physics::LayerMask(collider->excludeLayers().value | physics::LayerMask::Of(wheels).value));
}

void VHX_Prop::OnEnabled() {
    if (const carkit::VehicleSettings* settings = VHXSettings(); settings && settings->setLayers && !settings->propLayer.empty()) {
        const int layer = physics::Layers::NameToLayer(settings->propLayer);
        if (layer >= 0)
            gameObject().SetLayer(layer);
        else
            engine::Log::Warning("VHX_Prop: no layer named \"" + settings->propLayer + "\"");
    }
    // Asleep, the body stays where it was placed until something disturbs it.
    if (physics::Rigidbody* body = GetComponent<physics::Rigidbody>()) body->Sleep();
}

void VHX_Prop::OnCollisionEnter(const engine::Collision& collision) {
    if (destroyAfterCollision <= 0.0f || _breaking || collision.impulse.magnitude() < kBreakImpulse) return;
    _breaking = true; // one timed destroy, however many hits follow
    engine::Engine::Destroy(&gameObject(), destroyAfterCollision);
}
