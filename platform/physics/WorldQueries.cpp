// Ray casts, sphere casts and overlaps.
#include "platform/engine/GameObject.h"
#include "platform/physics/WorldRecords.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace physics {

using engine::Vector3;

namespace {

constexpr float kLongestQuery = 100000.0f;  // metres; an infinite query stops here

struct Filter {
    LayerMask mask;
    bool hitTriggers;
    const BodyRecord* ignore;

    bool Accepts(const ColliderRecord& c) const {
        if (c.isTrigger && !hitTriggers) return false;
        if (ignore && c.owner == ignore) return false;
        return mask.Contains(c.collider->layer());
    }
    bool MayAccept(const btBroadphaseProxy* proxy) const {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* r = object ? static_cast<const ObjectRecord*>(object->getUserPointer()) : nullptr;
        if (!r) return false;
        if (r->kind == ObjectRecord::Kind::Body) return r->owner != ignore && !r->owner->solids.empty();
        return r->collider && Accepts(*r->collider);
    }
};

struct FoundHit {
    float fraction;
    btVector3 point;
    btVector3 normal;
    ColliderRecord* collider;
};

RaycastHit ToHit(const FoundHit& f, float length) {
    RaycastHit hit;
    hit.point = FromBt(f.point);
    hit.normal = FromBt(f.normal.length2() > 0 ? f.normal.normalized() : f.normal);
    hit.distance = f.fraction * length;
    Collider* c = f.collider->collider;
    hit.collider = engine::Ref<Collider>(c);
    if (f.collider->owner) hit.rigidbody = engine::Ref<Rigidbody>(f.collider->owner->body);
    hit.gameObject = engine::Ref<engine::GameObject>(&c->gameObject());
    return hit;
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const Filter& f, btVector3 from, btVector3 to, bool all) : filter(f), from(from), to(to), all(all) {
        // The default convex ray test loses centimetres on large boxes; resting cars would jitter.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = ColliderOf(r.m_collisionObject, child);
        if (!c || !filter.Accepts(*c)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        FoundHit hit{r.m_hitFraction, from.lerp(to, r.m_hitFraction), normal, c};
        if (all) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, hit);
        return r.m_hitFraction;
    }
    const Filter& filter;
    btVector3 from, to;
    bool all;
    std::vector<FoundHit> hits;
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    explicit SweepCallback(const Filter& f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = ColliderOf(r.m_hitCollisionObject, child);
        // A shape already touched at the start is not a hit.
        if (!c || !filter.Accepts(*c) || r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        hit = FoundHit{r.m_hitFraction, r.m_hitPointLocal, normal, c};
        found = true;
        return r.m_hitFraction;
    }
    const Filter& filter;
    FoundHit hit{};
    bool found = false;
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const Filter& f, const btCollisionObject* probe) : filter(f), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
        int index = firstIsProbe ? index1 : index0;
        auto* c = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = ColliderOf(other->getCollisionObject(), index);
        if (c && cp.getDistance() <= 0.0f && filter.Accepts(*c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
    const Filter& filter;
    const btCollisionObject* probe;
    std::vector<ColliderRecord*> found;
};

bool ValidRay(Vector3 origin, Vector3 direction, float maxDistance) {
    return origin.IsFinite() && direction.IsFinite() && direction.sqrMagnitude() > 1e-12f && !(maxDistance <= 0.0f) &&
           !std::isnan(maxDistance);
}

} // namespace

namespace {
Filter MakeFilter(LayerMask mask, QueryTriggerInteraction triggers, bool hitTriggersByDefault, const BodyRecord* ignore) {
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? hitTriggersByDefault
                                                                      : triggers == QueryTriggerInteraction::Collide;
    return {mask, hitTriggers, ignore};
}
} // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    if (!ValidRay(origin, direction, maxDistance)) return std::nullopt;
    _impl->SyncStructure(false);
    float length = std::min(maxDistance, kLongestQuery);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * length);
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    RayCallback cb(filter, from, to, false);
    _impl->world.rayTest(from, to, cb);
    if (cb.hits.empty()) return std::nullopt;
    return ToHit(cb.hits.front(), length);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    std::vector<RaycastHit> out;
    if (!ValidRay(origin, direction, maxDistance)) return out;
    _impl->SyncStructure(false);
    float length = std::min(maxDistance, kLongestQuery);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * length);
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    RayCallback cb(filter, from, to, true);
    _impl->world.rayTest(from, to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](const FoundHit& a, const FoundHit& b) { return a.fraction < b.fraction; });
    for (const FoundHit& h : cb.hits) out.push_back(ToHit(h, length));
    return out;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggerInteraction triggers,
                                                   const Rigidbody* ignoreBody) {
    if (!ValidRay(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius)) return std::nullopt;
    _impl->SyncStructure(false);
    float length = std::min(maxDistance, kLongestQuery);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction.normalized() * length));
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    SweepCallback cb(filter);
    _impl->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.found) return std::nullopt;
    return ToHit(cb.hit, length);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    std::vector<Collider*> out;
    if (!center.IsFinite() || !(radius > 0.0f) || !std::isfinite(radius)) return out;
    _impl->SyncStructure(false);
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    OverlapCallback cb(filter, &probe);
    _impl->world.contactTest(&probe, cb);
    for (ColliderRecord* c : cb.found) out.push_back(c->collider);
    return out;
}

} // namespace physics
