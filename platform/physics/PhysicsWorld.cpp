/*
 * Runs the Bullet simulation behind the colliders and rigid bodies and decides which of them may
 * touch. Registering makes a record for a component and points its _record at it; changes of
 * shape, filter, material or mass then set dirty flags on that record. A step syncs structure,
 * boxes and poses, applies forces, simulates, writes back and reports contacts, in that order.
 * Bullet's callbacks lead to ObjectsMayTouch and CollidersMayTouch, so the broadphase, the narrow
 * phase and compound children share one set of rules. One world is current at a time, reached
 * through g_current.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Layers.h"
#include "platform/physics/WorldRecords.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>

namespace physics {
namespace {

// The world in use, whoever owns it; g_lazy owns one only when Get() had to make it.
PhysicsWorld* g_current = nullptr;
std::unique_ptr<PhysicsWorld> g_lazy;

// A proxy leads to its collision object, whose user pointer is its ObjectRecord; null when the
// object carries none.
const ObjectRecord* RecordOf(const btBroadphaseProxy* proxy) {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<const ObjectRecord*>(object->getUserPointer()) : nullptr;
}

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectRecord* a = RecordOf(p0);
        const ObjectRecord* b = RecordOf(p1);
        // Without a record on both sides, only Bullet's group and mask bits are left to decide.
        if (!a || !b) return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0;
        return ObjectsMayTouch(*a, *b);
    }
};

// Drops the contact points but keeps the pair and its algorithm, so the pair can pick up again
// without the broadphase finding it anew.
void ClearPair(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

// Whether Bullet's compound algorithm would find nothing to do for this pair of a compound and a
// single shape: it holds no contacts, and no child that may touch the other has a box overlapping
// the other's (the test the algorithm makes before it gives a child one of its own). A car's box
// rides above the ground tiles it is paired with, so most pairs take this short way.
bool CompoundPairIdle(const btBroadphasePair& pair, const btDispatcherInfo& info) {
    // With no algorithm yet, the default callback has to run to create one; time-of-impact queries
    // are left to Bullet as well.
    if (!pair.m_algorithm || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE) return false;
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool compound0 = o0->getCollisionShape()->isCompound();
    // Equal flags mean two compounds or two single shapes; this test fits only a mixed pair.
    if (compound0 == o1->getCollisionShape()->isCompound()) return false;
    const btCollisionObject* holder = compound0 ? o0 : o1;
    const btCollisionObject* other = compound0 ? o1 : o0;
    // Kept between calls to save an allocation per pair: resize(0) empties the array but holds on
    // to its memory.
    thread_local btManifoldArray manifolds;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    // Existing contacts must still go through Bullet, which refreshes or removes them.
    if (manifolds.size() > 0) return false;
    const auto* compound = static_cast<const btCompoundShape*>(holder->getCollisionShape());
    const btCollisionShape* otherShape = other->getCollisionShape();
    btVector3 otherMin, otherMax;
    otherShape->getAabb(other->getWorldTransform(), otherMin, otherMax);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        // A child barred from touching the other shape cannot make the pair busy, wherever its box
        // lies.
        if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(otherShape, child)) continue;
        btVector3 childMin, childMax;
        child->getAabb(holder->getWorldTransform() * compound->getChildTransform(i), childMin, childMax);
        if (TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax)) return false;
    }
    return true;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const ObjectRecord* a = RecordOf(pair.m_pProxy0);
    const ObjectRecord* b = RecordOf(pair.m_pProxy1);
    // Settles pairs of two single colliders; compounds are decided child by child in
    // ChildShapesMayTouch. The pair may date from before a change of filter, and contacts left in
    // it would still reach the solver, so they are cleared.
    if (a && b && a->collider && b->collider && !CollidersMayTouch(*a->collider, *b->collider)) {
        ClearPair(pair);
        return;
    }
    if (CompoundPairIdle(pair, info)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderRecord*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderRecord*>(s1->getUserPointer());
    // A shape without a record passes, since there is no collider to apply the rules to.
    return !a || !b || CollidersMayTouch(*a, *b);
}

// Looks at the shape first: within a compound each child has its own surface, while the object's
// record can name just one collider.
const ColliderRecord* SurfaceOf(const btCollisionObjectWrapper* w) {
    if (auto* c = static_cast<const ColliderRecord*>(w->getCollisionShape()->getUserPointer())) return c;
    auto* o = static_cast<const ObjectRecord*>(w->getCollisionObject()->getUserPointer());
    return o ? o->collider : nullptr;
}

// Bullet calls these two before ContactAdded, which replaces their results when both surfaces are
// known.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) { return 0.5f * (a->getFriction() + b->getFriction()); }
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

// Friction and bounciness combine by their average, per pair of surfaces.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) {
    const ColliderRecord* a = SurfaceOf(w0);
    const ColliderRecord* b = SurfaceOf(w1);
    if (a && b) {
        // Taken from the live components, not from the Bullet objects: friction 0.6 on 0.2 gives
        // 0.4.
        cp.m_combinedFriction = 0.5f * (a->collider->friction() + b->collider->friction());
        cp.m_combinedRestitution = 0.5f * (a->collider->bounciness() + b->collider->bounciness());
    }
    return true;
}

} // namespace

// Bullet's full pass is needed only if some body has a motion threshold; the first one found
// settles it for the whole world.
void StepWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0)) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    }
    // What Bullet's pass leaves behind when no body sweeps.
    releasePredictiveContacts();
    // A fraction of 1 lets a body travel its full motion; a smaller one from an earlier sweep must
    // not linger.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(btScalar(1));
}

// Walks only the non-static list, where Bullet files a body that is not static when it is added,
// so a kinematic body has to be added as such to be seen here. Bullet works out a kinematic body's
// velocity from the saved pose.
void StepWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
    }
}

void StepWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // In the order of the world's list of objects, as Bullet's walk goes: the broadphase's tree
    // takes its shape from the order of the updates.
    _awake.resize(0);
    // The two lists can differ in order, because Bullet removes an entry by moving the last one
    // into its place. World indices 2, 5, 3 need the sort; 2, 3, 5 skip it.
    bool ordered = true;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isActive()) continue;
        if (_awake.size() > 0 && _awake[_awake.size() - 1]->getWorldArrayIndex() > body->getWorldArrayIndex()) ordered = false;
        _awake.push_back(body);
    }
    if (!ordered) {
        std::sort(&_awake[0], &_awake[0] + _awake.size(), [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
    }
    for (int i = 0; i < _awake.size(); ++i) updateSingleAabb(_awake[i]);
}

// One solid that may touch is enough for the whole body to form a pair; the others are sorted out
// later, child by child.
static bool AnySolidMayTouch(const BodyRecord& body, const ColliderRecord& other) {
    for (const ColliderRecord* s : body.solids)
        if (CollidersMayTouch(*s, other)) return true;
    return false;
}

// Whether two Bullet objects may form a pair at all (also asked by Bullet's swept-sphere
// motion clamping, so ignored layers do not stop fast bodies). A change of layers or of the
// matrix puts the objects in again, so pairs are filtered afresh.
bool ObjectsMayTouch(const ObjectRecord& a, const ObjectRecord& b) {
    using Kind = ObjectRecord::Kind;
    if (a.owner && a.owner == b.owner) return false;
    // Neither side is a compound, so the two single colliders decide; an object without a collider
    // never pairs here.
    if (a.kind != Kind::Body && b.kind != Kind::Body) return a.collider && b.collider && CollidersMayTouch(*a.collider, *b.collider);
    if (a.kind == Kind::Body && b.kind == Kind::Body) {
        for (const ColliderRecord* s : b.owner->solids)
            if (AnySolidMayTouch(*a.owner, *s)) return true;
        return false;
    }
    // The arguments come in either order, so the compound and the single collider are told apart
    // first.
    const ObjectRecord& body = a.kind == Kind::Body ? a : b;
    const ObjectRecord& single = a.kind == Kind::Body ? b : a;
    return single.collider && AnySolidMayTouch(*body.owner, *single.collider);
}

// The rule for two colliders, the same whichever comes first. A trigger needs a body on at least
// one side; two solids need a dynamic side, so a body that is not dynamic makes no contacts with
// static ground yet can still set off triggers. After that the layer matrix and either exclude
// mask can refuse: excluding layer 9 on one side is enough. It reads the copies in the records, so
// a changed layer or mask counts once the record is refreshed.
bool CollidersMayTouch(const ColliderRecord& a, const ColliderRecord& b) {
    if (a.owner && a.owner == b.owner) return false;
    if (a.isTrigger || b.isTrigger) {
        if (!a.owner && !b.owner) return false;
    } else if (!a.dynamic() && !b.dynamic()) {
        return false;
    }
    if (!Layers::ShouldCollide(a.layer, b.layer)) return false;
    return !a.exclude.Contains(b.layer) && !b.exclude.Contains(a.layer);
}

PhysicsWorld::Impl::Impl() {
    world.setGravity(ToBt(gravity));
    // Statics are refreshed by hand when they move.
    world.setForceUpdateAllAabbs(false);
    // A moving body's box in the broadphase reaches half its size ahead along its motion, so a car
    // at speed is refiled in the tree (and searched for new pairs) every few steps instead of every
    // step. Only the candidate pairs grow: contacts come from the narrow phase as before.
    broadphase.m_prediction = 0.5f;
    // Bullet keeps only a raw pointer to the callback, so Impl holds the filter for as long as the
    // world uses it.
    filter = std::make_unique<PairFilter>();
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    dispatcher.setNearCallback(&NearCallback);
    // From here on the hooks are Bullet's process-wide globals, not settings of this world.
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gContactAddedCallback = &ContactAdded;
    gCalculateCombinedFrictionCallback = &Average;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    matrixRevision = Layers::matrixRevision();
}

PhysicsWorld::Impl::~Impl() {
    // Components can outlive the world. Clearing their _record keeps them from reaching into freed
    // records and lets them register with a later world.
    for (auto& c : colliders) {
        if (c->own) RemoveObject(*c->own);
        if (c->collider) c->collider->_record = nullptr;
    }
    for (auto& b : bodies) {
        RemoveObject(b->object);
        if (b->body) b->body->_record = nullptr;
    }
    pairs.clear();
    bodies.clear();  // compounds go before the child shapes they point at
    colliders.clear();
}

// Finds the collider behind a Bullet object and child index. Child indices follow the order of
// `solids`; one outside that range, such as -1, still resolves when the body has a single solid
// and otherwise gives null.
ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex) {
    auto* r = static_cast<const ObjectRecord*>(o->getUserPointer());
    if (!r) return nullptr;
    if (r->kind != ObjectRecord::Kind::Body) return r->collider;
    const auto& solids = r->owner->solids;
    if (childIndex >= 0 && childIndex < static_cast<int>(solids.size())) return solids[static_cast<std::size_t>(childIndex)];
    return solids.size() == 1 ? solids.front() : nullptr;
}

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
    // An explicit world replaces one made on first use; what it held is adopted below.
    if (g_lazy && g_current == g_lazy.get()) g_lazy.reset();
    assert(!g_current && "one physics world at a time");
    g_current = this;
    // Without an engine there is nothing to adopt; Register adds the world to an engine that
    // appears later.
    if (!engine::Engine::Exists()) return;
    engine::Engine::Get().AddSystem(*this);
    // Adopt what is already active.
    for (Rigidbody* body : engine::Engine::FindAll<Rigidbody>())
        if (body->isActiveAndEnabled()) Register(*body);
    for (Collider* collider : engine::Engine::FindAll<Collider>())
        if (collider->isActiveAndEnabled()) Register(*collider);
}

PhysicsWorld::~PhysicsWorld() {
    if (engine::Engine::Exists()) engine::Engine::Get().RemoveSystem(*this);
    // Impl's destructor clears each component's _record while g_current is still set. Collider
    // setters rely on this: they use Current() unchecked whenever they have a record.
    _impl.reset();
    if (g_current == this) g_current = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    // The constructor sets g_current itself, so the dereference below finds the new world.
    if (!g_current) g_lazy = std::make_unique<PhysicsWorld>();
    return *g_current;
}

bool PhysicsWorld::Exists() { return g_current != nullptr; }

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

engine::Vector3 PhysicsWorld::gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(engine::Vector3 g) {
    if (!g.IsFinite()) return;
    _impl->gravity = g;
    _impl->world.setGravity(ToBt(g));
    // Bullet passes a new world gravity only to active bodies, so the settings of every body,
    // sleeping ones included, are applied again.
    for (auto& b : _impl->bodies) _impl->ApplyBodySettings(*b);
}

// A registered body need not be in the simulation, so only those in Bullet's world count.
std::size_t PhysicsWorld::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(_impl->bodies.begin(), _impl->bodies.end(),
                                                  [](const auto& b) { return b->object.inWorld; }));
}

std::size_t PhysicsWorld::colliderCount() const { return _impl->colliders.size(); }

std::size_t PhysicsWorld::touchingPairCount() const { return _impl->pairs.size(); }

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& collider) {
    // The engine may have been replaced since this world was made (a lazily made world in tests).
    if (engine::Engine::Exists()) engine::Engine::Get().AddSystem(*this);
    // OnEnabled calls Get(), and a world made there may have adopted this collider in its
    // constructor already; the second call must not make a second record.
    if (collider._record) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->transform = &collider.transform();
    record->ref = engine::Ref<Collider>(&collider);
    record->id = _impl->nextId++;
    record->parent = collider.transform().parent();
    record->layer = collider.layer();
    record->exclude = collider.excludeLayers();
    // Each record has its own heap allocation, so this raw pointer stays good while the vector
    // grows.
    collider._record = record.get();
    _impl->colliders.push_back(std::move(record));
    // Only marks the work; no Bullet shape is made here.
    _impl->structureDirty = true;
    _impl->watchValid = false;
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderRecord* record = collider._record;
    if (!record) return;
    collider._record = nullptr;
    Impl& impl = *_impl;
    impl.watchValid = false;  // it holds the record
    // Pairs and owner refer to this record, so they let go of it before the erase below frees it.
    impl.DropPairsOf(record->id);
    impl.Detach(*record);
    if (record->own) impl.RemoveObject(*record->own);
    auto it = std::find_if(impl.colliders.begin(), impl.colliders.end(), [&](const auto& c) { return c.get() == record; });
    if (it != impl.colliders.end()) impl.colliders.erase(it);
}

// Changes gather as flags, so several setters between two steps are handled by one sync.
void PhysicsWorld::ColliderChanged(Collider& collider, ColliderChange what) {
    ColliderRecord* record = collider._record;
    if (!record) return;
    switch (what) {
    case ColliderChange::Shape: record->shapeDirty = true; break;
    case ColliderChange::Filter: record->filterDirty = true; break;
    case ColliderChange::Material: record->materialDirty = true; break;
    }
    _impl->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody& body) {
    if (engine::Engine::Exists()) engine::Engine::Get().AddSystem(*this);
    if (body._record) return;
    Impl& impl = *_impl;
    auto record = std::make_unique<BodyRecord>();
    record->body = &body;
    record->transform = &body.transform();
    record->ref = engine::Ref<Rigidbody>(&body);
    record->id = impl.nextId++;
    record->object.kind = ObjectRecord::Kind::Body;
    record->object.owner = record.get();
    record->compound = std::make_unique<btCompoundShape>();
    // The compound is still empty and there is no motion state, so the pose is set by hand below
    // and the colliders' shapes join later.
    btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, record->compound.get());
    record->object.object = std::make_unique<btRigidBody>(info);
    record->object.object->setUserPointer(&record->object);
    engine::Transform& t = body.transform();
    record->rb()->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.position())));
    // Unregister saved these velocities on the component, so a body switched off and on again
    // keeps its motion.
    record->rb()->setLinearVelocity(ToBt(body._velocity));
    record->rb()->setAngularVelocity(ToBt(body._angularVelocity));
    // Forces gathered while the body was out of the world do not carry over.
    body._force = body._torque = body._impulse = body._angularImpulse = {};
    body._acceleration = body._angularAcceleration = body._velocityChange = body._angularVelocityChange = {};
    body._hasMove = body._hasMoveRotation = false;
    body._record = record.get();
    impl.bodyByTransform[&t] = record.get();
    impl.bodies.push_back(std::move(record));
    impl.topologyDirty = true;
    impl.structureDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    BodyRecord* record = body._record;
    if (!record) return;
    Impl& impl = *_impl;
    body._velocity = FromBt(record->rb()->getLinearVelocity());
    body._angularVelocity = FromBt(record->rb()->getAngularVelocity());
    body._record = nullptr;
    impl.RemoveObject(record->object);
    // Their shapes were children of this compound. With the owner cleared and both flags set, they
    // are matched afresh, to a body further up or as static scenery.
    for (ColliderRecord* c : record->solids) {
        c->owner = nullptr;
        c->childIndex = -1;
        c->ownerDirty = true;
        c->shapeDirty = true;
    }
    for (ColliderRecord* c : record->triggers) {
        // A trigger has an object of its own, so taking the body out does not take it along.
        if (c->own) impl.RemoveObject(*c->own);
        c->owner = nullptr;
        c->ownerDirty = true;
        c->shapeDirty = true;
    }
    // Goes by value through the whole map, since more than one transform may lead to this record
    // and no entry may outlive it.
    for (auto it = impl.bodyByTransform.begin(); it != impl.bodyByTransform.end();) {
        if (it->second == record)
            it = impl.bodyByTransform.erase(it);
        else
            ++it;
    }
    auto it = std::find_if(impl.bodies.begin(), impl.bodies.end(), [&](const auto& b) { return b.get() == record; });
    if (it != impl.bodies.end()) impl.bodies.erase(it);
    impl.topologyDirty = true;
    impl.structureDirty = true;
}

// `what` is a set of bits, so one call can carry several changes. Settings reach Bullet at once,
// while mass and rebuild wait as flags.
void PhysicsWorld::BodyChanged(Rigidbody& body, unsigned what) {
    BodyRecord* record = body._record;
    if (!record) return;
    if (what & body_change::kRebuild) record->rebuild = true;
    if (what & body_change::kMass) record->massDirty = true;
    if (what & body_change::kSettings) _impl->ApplyBodySettings(*record);
    _impl->structureDirty = true;
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::SyncTransforms() {
    // The opening of Step without the simulation, so Bullet matches the scene while no time
    // passes. Structure goes first, as it settles which objects the boxes and poses belong to.
    _impl->SyncStructure(true);
    _impl->UpdatePendingAabbs();
    _impl->SyncPoses();
}

void PhysicsWorld::Step(float seconds) {
    Impl& impl = *_impl;
    // Written as a negation so that NaN is turned away along with zero and negative times. A step
    // asked for while contacts are being reported is ignored, as it would change the pairs under
    // the report.
    if (!(seconds > 0.0f) || impl.reporting) return;
    impl.SyncStructure(true);
    impl.UpdatePendingAabbs();
    impl.SyncPoses();
    impl.ApplyForces(seconds);
    // With zero substeps Bullet advances by exactly one step of `seconds`, without saving up time
    // or interpolating, so the caller alone sets the step length.
    impl.world.stepSimulation(seconds, 0, seconds);
    // Worked out again after every step; one inactive body in the world is enough to set it.
    impl.bodiesAsleep = false;
    for (const auto& b : impl.bodies)
        if (b->object.inWorld && b->rb() && !b->rb()->isActive()) impl.bodiesAsleep = true;
    // Writing back comes before the report, so contact handlers run after the components have
    // received this step's results.
    impl.WriteBack();
    impl.ReportContacts();
}

} // namespace physics
