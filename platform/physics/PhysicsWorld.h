#pragma once
#include "platform/engine/System.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace physics {

class Collider;
class Rigidbody;

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The simulated world: owns the rigid bodies and static colliders, steps once per engine fixed
// step (from the physics-step slot of the frame), writes body poses back to the transforms and
// then sends collision and trigger hooks to the scripts of both objects of every touching pair.
//
// One world at a time. Construct one after the engine (the app, a test fixture), or let Get()
// make one on first use. Colliders and bodies active when it is made are adopted.
class PhysicsWorld final : public engine::System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current world, made (and registered with the engine) when there is none.
    static PhysicsWorld& Get();
    static bool Exists();

    engine::Vector3 gravity() const;  // m/s^2
    void SetGravity(engine::Vector3 metresPerSecondSquared);
    // Whether queries with UseGlobal see triggers (default true).
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { _queriesHitTriggers = value; }

    // ---- queries (they see the world as of the last step, plus colliders added since; call
    // SyncTransforms first to see transforms moved by hand since then)
    // Nearest hit along the ray within maxDistance (metres). `ignoreBody`'s colliders are skipped.
    std::optional<RaycastHit> Raycast(engine::Vector3 origin, engine::Vector3 direction, float maxDistance = kInfinity,
                                      LayerMask mask = LayerMask::DefaultRaycastLayers(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                      const Rigidbody* ignoreBody = nullptr);
    // The same as Raycast into `hit`, without the weak handles (see RayContact); false on no hit.
    bool RaycastNearest(engine::Vector3 origin, engine::Vector3 direction, float maxDistance, LayerMask mask,
                        QueryTriggerInteraction triggers, const Rigidbody* ignoreBody, RayContact& hit);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(engine::Vector3 origin, engine::Vector3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = LayerMask::DefaultRaycastLayers(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                       const Rigidbody* ignoreBody = nullptr);
    // Sweeps a sphere of `radius` from origin; colliders it overlaps at the start are not hit.
    std::optional<RaycastHit> SphereCast(engine::Vector3 origin, float radius, engine::Vector3 direction,
                                         float maxDistance = kInfinity,
                                         LayerMask mask = LayerMask::DefaultRaycastLayers(),
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                         const Rigidbody* ignoreBody = nullptr);
    // Colliders touching or inside the sphere, each once.
    std::vector<Collider*> OverlapSphere(engine::Vector3 center, float radius,
                                         LayerMask mask = LayerMask::Everything(),
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                         const Rigidbody* ignoreBody = nullptr);

    // Pushes transforms moved by hand since the last step into the world now.
    void SyncTransforms();
    // One simulation step of `seconds`: forces and moved transforms in, step, poses out, contacts
    // reported. The engine calls it from the fixed step.
    void Step(float seconds);
    void OnPhysicsStep(float fixedDeltaTime) override { Step(fixedDeltaTime); }

    // Counts for tests and diagnostics.
    std::size_t bodyCount() const;      // rigid bodies in the world
    std::size_t colliderCount() const;  // registered colliders
    std::size_t touchingPairCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    enum class ColliderChange { Shape, Filter, Material };
    void ColliderChanged(Collider& collider, ColliderChange what);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void BodyChanged(Rigidbody& body, unsigned what);
    static PhysicsWorld* Current();

    std::unique_ptr<Impl> _impl;
    bool _queriesHitTriggers = true;
};

} // namespace physics
