/*
 * Ties a collider's settings and lifetime to the current physics world. Enabling registers it,
 * which sets _record; disabling or destroying it unregisters it. While _record is null the setters
 * here just store their value, as there is nothing to update. With a record they also tell the
 * world which kind of change it was.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldRecords.h"

#include <algorithm>
#include <cmath>

namespace physics {

Collider::~Collider() {
    if (_record) {
        // Current() rather than Get(), so that destroying a collider does not create a world.
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(*this);
    }
}

void Collider::SetIsTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    ShapeChanged();
}

void Collider::SetFriction(float coefficient) {
    if (!std::isfinite(coefficient)) return;
    _friction = std::max(0.0f, coefficient);
    if (_record) PhysicsWorld::Current()->ColliderChanged(*this, PhysicsWorld::ColliderChange::Material);
}

void Collider::SetBounciness(float value) {
    if (!std::isfinite(value)) return;
    _bounciness = std::clamp(value, 0.0f, 1.0f);
    if (_record) PhysicsWorld::Current()->ColliderChanged(*this, PhysicsWorld::ColliderChange::Material);
}

void Collider::SetExcludeLayers(LayerMask mask) {
    if (_excludeLayers == mask) return;
    _excludeLayers = mask;
    if (_record) PhysicsWorld::Current()->ColliderChanged(*this, PhysicsWorld::ColliderChange::Filter);
}

int Collider::layer() const { return gameObject().layer(); }

Rigidbody* Collider::attachedRigidbody() const {
    // The world's cached owner counts only while it is not marked dirty; otherwise the walk goes
    // from this object upwards and takes the nearest active Rigidbody, passing over disabled ones.
    if (_record && !_record->ownerDirty) return _record->owner ? _record->owner->body : nullptr;
    for (const engine::Transform* t = &transform(); t; t = t->parent()) {
        for (Rigidbody* body : t->gameObject().GetComponents<Rigidbody>())
            if (body->isActiveAndEnabled()) return body;
    }
    return nullptr;
}

void Collider::ShapeChanged() {
    if (_record) PhysicsWorld::Current()->ColliderChanged(*this, PhysicsWorld::ColliderChange::Shape);
}

void Collider::OnEnabled() { PhysicsWorld::Get().Register(*this); }

void Collider::OnDisabled() {
    if (_record) PhysicsWorld::Current()->Unregister(*this);
}

void Collider::OnDestroyed() {
    // OnDisabled may have unregistered the collider already; the null record then makes this a
    // no-op.
    if (_record) PhysicsWorld::Current()->Unregister(*this);
}

} // namespace physics
