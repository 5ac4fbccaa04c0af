// Ray casts, sphere casts and overlaps.
#include "platform/engine/GameObject.h"
#include "platform/physics/WorldRecords.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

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
        return MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    bool MayAccept(const btCollisionObject* object) const {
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

RayContact ContactOf(const FoundHit& f, float length) {
    RayContact hit;
    hit.point = FromBt(f.point);
    hit.normal = FromBt(f.normal.length2() > 0 ? f.normal.normalized() : f.normal);
    hit.distance = f.fraction * length;
    hit.collider = f.collider->collider;
    hit.rigidbody = f.collider->owner ? f.collider->owner->body : nullptr;
    return hit;
}

RaycastHit HitOf(const RayContact& contact) {
    RaycastHit hit;
    hit.point = contact.point;
    hit.normal = contact.normal;
    hit.distance = contact.distance;
    hit.collider = engine::Ref<Collider>(contact.collider);
    if (contact.rigidbody) hit.rigidbody = engine::Ref<Rigidbody>(contact.rigidbody);
    hit.gameObject = engine::Ref<engine::GameObject>(&contact.collider->gameObject());
    return hit;
}

RaycastHit ToHit(const FoundHit& f, float length) { return HitOf(ContactOf(f, length)); }

// Exact ray against a box of half extents `h` about its own origin (the ray in the box's frame,
// `d` unit): the entry distance and the outward normal of the face entered. A ray that starts inside
// hits at 0 on the face nearest its start, so a wheel pressed into the ground still finds it.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar maxDistance, btScalar& distance,
            btVector3& normal) {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int enterAxis = -1;
    btScalar enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const btScalar inv = btScalar(1) / d[i];
        btScalar nearT = (-h[i] - o[i]) * inv, farT = (h[i] - o[i]) * inv;
        btScalar sign = -1;  // entering through the negative face
        if (nearT > farT) {
            std::swap(nearT, farT);
            sign = 1;
        }
        if (nearT > enter) {
            enter = nearT;
            enterAxis = i;
            enterSign = sign;
        }
        exit = std::min(exit, farT);
        if (enter > exit || exit < 0) return false;
    }
    if (enter > maxDistance) return false;
    normal.setZero();
    if (enter >= 0 && enterAxis >= 0) {
        distance = enter;
        normal[enterAxis] = enterSign;
        return true;
    }
    // Inside: the nearest face.
    int axis = 0;
    btScalar gap = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        const btScalar g = h[i] - std::fabs(o[i]);
        if (g < gap) {
            gap = g;
            axis = i;
        }
    }
    distance = 0;
    normal[axis] = o[axis] < 0 ? btScalar(-1) : btScalar(1);
    return true;
}

// Exact ray against a sphere of `radius` about the origin of its frame.
bool RaySphere(const btVector3& o, const btVector3& d, btScalar radius, btScalar maxDistance, btScalar& distance,
               btVector3& normal) {
    const btScalar b = o.dot(d);
    const btScalar c = o.length2() - radius * radius;
    if (c <= 0) {  // inside
        distance = 0;
        normal = o.length2() > 0 ? o.normalized() : -d;
        return true;
    }
    if (b > 0) return false;
    const btScalar disc = b * b - c;
    if (disc < 0) return false;
    const btScalar t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = std::max(t, btScalar(0));
    normal = (o + d * distance) / radius;
    return true;
}

// The hits of one ray on whatever the broadphase finds along it. Boxes and spheres are solved
// exactly; other shapes (capsules, meshes) go through Bullet's own test of that one shape.
struct RayQuery final : btBroadphaseRayCallback {
    RayQuery(const Filter& f, const btVector3& from, const btVector3& to, bool all)
        : filter(f), from(from), to(to), all(all) {
        length = (to - from).length();
        direction = (to - from) / length;
        m_lambda_max = length;
    }

    // The slab test's inverse direction, for the long rays that take it (short ones never read it).
    void PrepareSlab() {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        VisitLeaf(proxy);
        return true;
    }

    // An object the broadphase's trees hold.
    void VisitLeaf(const btBroadphaseProxy* proxy) {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (skipStatics && object && StaticGrid::Holds(*object)) return;  // the grid gave these
        Visit(object);
    }

    void Visit(const btCollisionObject* object) {
        if (!all && best == 0) return;
        if (!object || !filter.MayAccept(object)) return;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                ColliderRecord* c = ColliderOf(object, i);
                if (c && filter.Accepts(*c))
                    TestShape(object, compound->getChildShape(i), pose * compound->getChildTransform(i), c, i);
            }
        } else if (ColliderRecord* c = ColliderOf(object, -1)) {
            // A static or trigger object's one collider has passed the filter above already.
            const auto* record = static_cast<const ObjectRecord*>(object->getUserPointer());
            if (record->kind != ObjectRecord::Kind::Body || filter.Accepts(*c)) TestShape(object, shape, pose, c, -1);
        }
    }

    // A static object from the grid, which holds its pose into its own frame and its size: the
    // same test as Visit's for it.
    void VisitStatic(const StaticGrid::Entry& e) {
        if (!all && best == 0) return;
        // Filter::Accepts on what the entry keeps: triggers were left out by the grid's query when
        // the filter hits none, and a static belongs to no body the filter could ignore.
        if (!e.collider || !filter.mask.Contains(e.layer)) return;
        if (e.aligned) {
            // What TestPrimitive works out for a box whose rotation is exactly none, without the
            // products with ones and zeros (they change no bit of the result).
            const btScalar reach = all ? length : std::min(length, best * length);
            btScalar distance = 0;
            btVector3 normal;
            if (RayBox(from + e.toLocal.getOrigin(), direction, e.size, reach, distance, normal)) Add(distance, normal, e.collider);
            return;
        }
        if (e.shapeType != BOX_SHAPE_PROXYTYPE && e.shapeType != SPHERE_SHAPE_PROXYTYPE) {
            TestShape(e.object, e.object->getCollisionShape(), e.object->getWorldTransform(), e.collider, -1);
            return;
        }
        TestPrimitive(e.shapeType, e.size, e.object->getWorldTransform(), e.toLocal, e.collider);
    }

    void Add(btScalar distance, const btVector3& worldNormal, ColliderRecord* c) {
        const btScalar fraction = distance / length;
        if (!all && fraction >= best) return;
        FoundHit hit{fraction, from.lerp(to, fraction), worldNormal, c};
        if (all) {
            hits.push_back(hit);
        } else {
            best = fraction;
            nearest = hit;
            found = true;
        }
    }

    // A box (`size` its half extents) or a sphere (`size.x()` its radius) at `pose`, whose inverse
    // is `toLocal`.
    void TestPrimitive(int type, const btVector3& size, const btTransform& pose, const btTransform& toLocal,
                       ColliderRecord* c) {
        const btVector3 o = toLocal * from;
        const btVector3 d = toLocal.getBasis() * direction;
        const btScalar reach = all ? length : std::min(length, best * length);
        btScalar distance = 0;
        btVector3 normal;
        const bool hit = type == BOX_SHAPE_PROXYTYPE ? RayBox(o, d, size, reach, distance, normal)
                                                     : RaySphere(o, d, size.x(), reach, distance, normal);
        if (hit) Add(distance, pose.getBasis() * normal, c);
    }

    void TestShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
                   ColliderRecord* c, int child) {
        const int type = shape->getShapeType();
        if (type == BOX_SHAPE_PROXYTYPE) {
            TestPrimitive(type, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), pose, pose.inverse(), c);
            return;
        }
        if (type == SPHERE_SHAPE_PROXYTYPE) {
            const btVector3 radius(static_cast<const btSphereShape*>(shape)->getRadius(), 0, 0);
            TestPrimitive(type, radius, pose, pose.inverse(), c);
            return;
        }
        OneShape single(*this, c, child);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(object),
                                        shape, pose, single);
    }

    // Bullet's result for one shape, handed on as a hit of the collider it stands for.
    struct OneShape final : btCollisionWorld::RayResultCallback {
        OneShape(RayQuery& q, ColliderRecord* c, int child) : query(q), collider(c), child(child) {
            // The default convex ray test loses centimetres on large shapes.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            if (!q.all) m_closestHitFraction = q.best;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (normal.length2() > 0) normal.normalize();
            query.Add(r.m_hitFraction * query.length, normal, collider);
            if (!query.all) m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
        RayQuery& query;
        ColliderRecord* collider;
        int child;
    };

    const Filter& filter;
    btVector3 from, to, direction;
    btScalar length = 0;
    bool all;
    bool skipStatics = false;  // static objects come from the grid
    btScalar best = 1;  // nearest fraction so far (one-hit queries)
    std::vector<FoundHit> hits;  // every hit (queries for all)
    FoundHit nearest{};          // the nearest hit (one-hit queries), when found
    bool found = false;
};

// Walks both trees of the broadphase itself: Bullet's rayTest makes a new stack on every call
// when built thread-safe, and tests every node with the slab test. A node is first tested
// against the ray's box, which alone settles the short rays wheels cast; longer rays then take
// the slab test too.
bool RayMeetsBox(const btVector3& from, const btVector3& inverse, const unsigned signs[3], btScalar length,
                 const btDbvtAabbMm& box) {
    const btVector3 bounds[2] = {box.Mins(), box.Maxs()};
    btScalar enter = (bounds[signs[0]].x() - from.x()) * inverse.x();
    btScalar exit = (bounds[1 - signs[0]].x() - from.x()) * inverse.x();
    const btScalar yEnter = (bounds[signs[1]].y() - from.y()) * inverse.y();
    const btScalar yExit = (bounds[1 - signs[1]].y() - from.y()) * inverse.y();
    if (enter > yExit || yEnter > exit) return false;
    enter = std::max(enter, yEnter);
    exit = std::min(exit, yExit);
    const btScalar zEnter = (bounds[signs[2]].z() - from.z()) * inverse.z();
    const btScalar zExit = (bounds[1 - signs[2]].z() - from.z()) * inverse.z();
    if (enter > zExit || zEnter > exit) return false;
    enter = std::max(enter, zEnter);
    exit = std::min(exit, zExit);
    return enter < length && exit > 0;
}

// The ray's box, and for a long ray its slab test as well: what a node of a tree must meet.
struct RayBounds {
    __m128 lo, hi;
    bool slab;
    const btVector3& from;
    const btBroadphaseRayCallback& cb;

    bool Meets(const btDbvtAabbMm& v) const {
        // Apart along x, y or z (the fourth lane is not a coordinate).
        const __m128 mins = _mm_loadu_ps(&v.Mins().x()), maxs = _mm_loadu_ps(&v.Maxs().x());
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(mins, hi), _mm_cmplt_ps(maxs, lo))) & 7) return false;
        return !slab || RayMeetsBox(from, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max, v);
    }
};

// Depth first, the second child before the first; a child is looked at before it is stacked.
template <typename Leaf>
void WalkTree(const btDbvtNode* root, const RayBounds& ray, Leaf& leaf) {
    if (!ray.Meets(root->volume)) return;
    constexpr int kStack = 64;
    const btDbvtNode* stack[kStack];
    int depth = 0;
    stack[depth++] = root;
    while (depth > 0) {
        const btDbvtNode* node = stack[--depth];
        if (node->isleaf()) {
            leaf(static_cast<const btBroadphaseProxy*>(node->data));
        } else if (depth + 2 <= kStack) {
            // Both children written, kept by whether they meet the ray: no branch to mispredict.
            const btDbvtNode* first = node->childs[0];
            const btDbvtNode* second = node->childs[1];
            stack[depth] = first;
            depth += ray.Meets(first->volume) ? 1 : 0;
            stack[depth] = second;
            depth += ray.Meets(second->volume) ? 1 : 0;
        } else {  // a deep tree: the rest of this branch on its own walk
            WalkTree(node->childs[0], ray, leaf);
            WalkTree(node->childs[1], ray, leaf);
        }
    }
}

// Static colliders from the grid, the rest from the broadphase's trees: the moving tree always,
// the resting one only while some body rests (the resting tree otherwise holds statics only).
void WalkBroadphase(btDbvtBroadphase& broadphase, StaticGrid& grid, bool bodiesAsleep, const btVector3& from,
                    const btVector3& to, RayQuery& cb) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    constexpr btScalar kShortRay = 4;  // metres
    const bool slab = (to - from).length2() > kShortRay * kShortRay;
    if (slab) cb.PrepareSlab();
    btDbvt* sets = broadphase.m_sets;
    cb.skipStatics = grid.Query(lo, hi, cb.filter.hitTriggers, [&](const StaticGrid::Entry& e) { cb.VisitStatic(e); });
    const RayBounds ray{_mm_loadu_ps(&lo.x()), _mm_loadu_ps(&hi.x()), slab, from, cb};
    auto leaf = [&cb](const btBroadphaseProxy* proxy) { cb.VisitLeaf(proxy); };
    if (sets[0].m_root) WalkTree(sets[0].m_root, ray, leaf);
    if (sets[1].m_root && (!cb.skipStatics || bodiesAsleep)) WalkTree(sets[1].m_root, ray, leaf);
}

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

void PhysicsWorld::Impl::SyncStaticGridNow() {
    std::vector<const btCollisionObject*> statics;
    for (const auto& c : colliders)
        if (c->own && c->own->inWorld && c->own->object && StaticGrid::Holds(*c->own->object))
            statics.push_back(c->own->object.get());
    staticGrid.Build(statics);
    staticGridRevision = staticRevision;
}

namespace {
Filter MakeFilter(LayerMask mask, QueryTriggerInteraction triggers, bool hitTriggersByDefault, const BodyRecord* ignore) {
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? hitTriggersByDefault
                                                                      : triggers == QueryTriggerInteraction::Collide;
    return {mask, hitTriggers, ignore};
}
} // namespace

bool PhysicsWorld::RaycastNearest(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                  QueryTriggerInteraction triggers, const Rigidbody* ignoreBody, RayContact& hit) {
    if (!ValidRay(origin, direction, maxDistance)) return false;
    _impl->SyncStructureForQuery();
    _impl->UpdatePendingAabbs();
    float length = std::min(maxDistance, kLongestQuery);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * length);
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    RayQuery cb(filter, from, to, false);
    _impl->SyncStaticGrid();
    WalkBroadphase(_impl->broadphase, _impl->staticGrid, _impl->bodiesAsleep, from, to, cb);
    if (!cb.found) return false;
    hit = ContactOf(cb.nearest, length);
    return true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    RayContact contact;
    if (!RaycastNearest(origin, direction, maxDistance, mask, triggers, ignoreBody, contact)) return std::nullopt;
    return HitOf(contact);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    std::vector<RaycastHit> out;
    if (!ValidRay(origin, direction, maxDistance)) return out;
    _impl->SyncStructureForQuery();
    _impl->UpdatePendingAabbs();
    float length = std::min(maxDistance, kLongestQuery);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * length);
    Filter filter = MakeFilter(mask, triggers, _queriesHitTriggers, ignoreBody ? ignoreBody->_record : nullptr);
    RayQuery cb(filter, from, to, true);
    _impl->SyncStaticGrid();
    WalkBroadphase(_impl->broadphase, _impl->staticGrid, _impl->bodiesAsleep, from, to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](const FoundHit& a, const FoundHit& b) { return a.fraction < b.fraction; });
    for (const FoundHit& h : cb.hits) out.push_back(ToHit(h, length));
    return out;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggerInteraction triggers,
                                                   const Rigidbody* ignoreBody) {
    if (!ValidRay(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius)) return std::nullopt;
    _impl->SyncStructureForQuery();
    _impl->UpdatePendingAabbs();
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
    _impl->SyncStructureForQuery();
    _impl->UpdatePendingAabbs();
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
