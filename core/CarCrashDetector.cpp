/*
 * Filters a car's collisions down to hard frontal hits and turns their speed into damage for the
 * crack overlay. OnStarted limits this to the local player's car and finds the overlay;
 * OnCollision then checks force first and direction second before scaling with DamageFor.
 */
#include "core/CarCrashDetector.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/net/NetworkView.h"
#include "vehicle/VHX_Damage.h"

#include <fmt/format.h>

namespace Orvanta {

void CarCrashDetector::OnStarted() {
    // Another player's car must not put cracks on this screen. A car without a network view counts
    // as local.
    if (const net::NetworkView* view = gameObject().GetComponentInParent<net::NetworkView>(); view && !view->IsMine()) {
        SetEnabled(false);
        return;
    }
    localDamageVisuals = engine::Engine::FindFirst<LocalDamageVisuals>();
    const auto* car = gameObject().GetComponentInParent<carkit::CarController>();
    if (VHX_Damage* damage = car ? car->FindPart<VHX_Damage>() : nullptr) damage->SetEnabled(true);
    engine::Log::Info("CarCrashDetector initialized.");
}

float CarCrashDetector::DamageFor(float force) const {
    // With bounds of 5 and 100, a force of 52.5 lies halfway and gives half of maxDamage, 50.
    // Equal bounds would divide by zero, hence the test.
    const float range = maxCollisionForce - minCollisionForce;
    const float t = range == 0.0f ? 0.0f : engine::Mathf::Clamp01((force - minCollisionForce) / range);
    return maxDamage * t;
}

void CarCrashDetector::OnCollision(const engine::Collision& collision) {
    const float force = collision.relativeVelocity.magnitude();
    const engine::GameObject* other = collision.gameObject.Get();
    engine::Log::Info(fmt::format("[CarCrashDetector] Collision with {}, impact force: {}", other ? other->name() : "",
                                  force));
    // Written as a negated comparison so that a NaN force is rejected too.
    if (!(force >= minCollisionForce)) {
        engine::Log::Info("[CarCrashDetector] Impact too low. Ignored.");
        return;
    }
    // No contact points: no direction, so not from the front.
    engine::Vector3 direction = engine::Vector3::zero();
    if (!collision.contacts.empty()) {
        engine::Vector3 mean = engine::Vector3::zero();
        for (const engine::ContactPoint& c : collision.contacts) mean = mean + c.point;
        mean = mean / static_cast<float>(collision.contacts.size());
        // From the car's origin to the average contact point. A contact 3 m ahead and 1 m aside
        // has a cosine of about 0.95 and counts as frontal; 1 m ahead and 2 m aside gives about
        // 0.45 and does not. A zero direction gives 0, which also fails.
        const engine::Vector3 towards = mean - transform().position();
        direction = towards.magnitude() > 0.00001f ? towards.normalized() : engine::Vector3::zero();
    }
    const float dot = engine::Vector3::Dot(direction, transform().forward());
    engine::Log::Info(fmt::format("[CarCrashDetector] Dot with forward: {}", dot));
    if (dot < kFrontDot) {
        engine::Log::Info("[CarCrashDetector] Collision not from front. Ignored.");
        return;
    }
    const float damage = DamageFor(force);
    engine::Log::Info(fmt::format("[CarCrashDetector] Applying damage: {}", damage));
    if (LocalDamageVisuals* visuals = localDamageVisuals.Get())
        visuals->ApplyDamage(damage);
    else
        engine::Log::Warning("[CarCrashDetector] LocalDamageVisuals not assigned.");
}

} // namespace Orvanta
