#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace physics {

// What a ray or sphere cast hit.
struct RaycastHit {
    engine::Vector3 point;     // world, metres
    engine::Vector3 normal;    // world, unit, facing the caster
    float distance = 0.0f;     // metres along the direction (a sphere cast: of the sphere's centre)
    engine::Ref<Collider> collider;
    engine::Ref<Rigidbody> rigidbody;       // the collider's body, empty for static colliders
    engine::Ref<engine::GameObject> gameObject;  // the collider's object

    engine::Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

// The nearest hit of a ray without weak handles, for callers that use it at once within the
// physics step (wheels); the pointers are good until the world next changes.
struct RayContact {
    engine::Vector3 point;     // world, metres
    engine::Vector3 normal;    // world, unit, facing the caster
    float distance = 0.0f;     // metres along the direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, null for static colliders
};

} // namespace physics
