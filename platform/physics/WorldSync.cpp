// Keeping the Bullet world in step with the engine's objects: owners, poses, forces.
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Layers.h"
#include "platform/physics/ShapeMath.h"
#include "platform/physics/WorldRecords.h"

#include <algorithm>
#include <cstring>

namespace physics {


using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {
// World position, rotation and scale in one walk up the parents (each of the transform's own
// getters walks them again).
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
    // Each parent is applied from the left, nearest first. A local x of 1 under an unrotated
    // parent at x 10 with scale 2 ends at 10 + 2 * 1 = 12. Scale is only multiplied per axis.
    position = t.localPosition();
    rotation = t.localRotation();
    scale = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        position = p->localPosition() + p->localRotation() * Vector3::Scale(p->localScale(), position);
        rotation = p->localRotation() * rotation;
        scale = Vector3::Scale(p->localScale(), scale);
    }
}
} // namespace

// ---------------------------------------------------------------- objects in and out

void PhysicsWorld::Impl::AddObject(ObjectRecord& o) {
    // Safe to call twice, and a record whose shape could not be made has no Bullet object and
    // stays out.
    if (o.inWorld || !o.object) return;
    world.addRigidBody(o.object.get());
    o.inWorld = true;
    // The watch list covers only colliders' own objects, so a body going in or out leaves it
    // valid.
    if (o.kind != ObjectRecord::Kind::Body) watchValid = false;
    NoteStaticChange(o);
}

// The world holds a plain pointer to the object, so this must run before the object is destroyed
// or replaced. The inWorld flag makes it harmless on a record that has no object yet.
void PhysicsWorld::Impl::RemoveObject(ObjectRecord& o) {
    if (!o.inWorld) return;
    world.removeRigidBody(o.object.get());
    o.inWorld = false;
    if (o.kind != ObjectRecord::Kind::Body) watchValid = false;
    NoteStaticChange(o);
    // Back in the world, the box is worked out afresh.
    if (o.kind == ObjectRecord::Kind::Body && o.owner && o.owner->aabbPending) ForgetPendingAabb(*o.owner);
}

void PhysicsWorld::Impl::UpdatePendingAabbsNow() {
    for (BodyRecord* b : pendingAabbs) {
        b->aabbPending = false;
        // A body outside the world has no broadphase box to move, so only its flag is cleared.
        if (b->object.inWorld) UpdatePlacedAabb(*b->rb());
    }
    pendingAabbs.clear();
}

void PhysicsWorld::Impl::UpdatePlacedAabb(btRigidBody& rb) {
    // Bullet's updateSingleAabb joins the boxes at the pose and at the pose it moves from; a body
    // placed by hand has those two the same, so one box does.
    const btTransform& pose = rb.getWorldTransform();
    // A bytewise comparison can only err towards the slower path: poses that are equal but stored
    // differently, such as 0 and -0, go to Bullet's own update.
    if (std::memcmp(&pose, &rb.getInterpolationWorldTransform(), sizeof(btTransform)) != 0) {
        world.updateSingleAabb(&rb);
        return;
    }
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(pose, lo, hi);
    // The same margin Bullet adds to its boxes, so pairs exist slightly before the shapes touch.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    // Written as a negated "less than" so that a NaN box, for which every comparison is false,
    // also ends up here. The limit is on the squared diagonal: 1e12 means a box 1e6 units across.
    if (!rb.isStaticObject() && !((hi - lo).length2() < btScalar(1e12))) {
        world.updateSingleAabb(&rb);  // a runaway box: Bullet takes the body out of the simulation
        return;
    }
    broadphase.setAabb(rb.getBroadphaseHandle(), lo, hi, &dispatcher);
}

// The flag and the list entry go together; a leftover entry would be a pointer to a body that no
// longer waits.
void PhysicsWorld::Impl::ForgetPendingAabb(BodyRecord& b) {
    b.aabbPending = false;
    std::erase(pendingAabbs, &b);
}

// Bullet keeps the pairs it has already accepted, so new filter rules take effect only when the
// object leaves the world and comes back. An object outside the world has no pairs to renew.
void PhysicsWorld::Impl::Refilter(ObjectRecord& o) {
    if (!o.inWorld) return;
    RemoveObject(o);
    AddObject(o);
}

void PhysicsWorld::Impl::RefilterAll() {
    for (auto& c : colliders)
        if (c->own) Refilter(*c->own);
    for (auto& b : bodies) Refilter(b->object);
}

// ---------------------------------------------------------------- structure

void PhysicsWorld::Impl::SyncStructure(bool checkParents) {
    // Checked ahead of the early returns, because a change of the layer matrix does not mark the
    // structure dirty.
    if (Layers::matrixRevision() != matrixRevision) {
        matrixRevision = Layers::matrixRevision();
        RefilterAll();
    }
    if (!structureDirty && !checkParents) return;
    // The cheap way out when only parents are in question. Once this fails, the watch list is
    // dropped and every collider is gone through.
    if (!structureDirty && watchValid && ParentsKept()) return;
    watchValid = false;
    if (topologyDirty) {
        for (auto& c : colliders) c->ownerDirty = true;
        topologyDirty = false;
    }
    for (auto& up : colliders) {
        ColliderRecord& c = *up;
        // A new parent may put the collider under another body, so the owner is looked up again.
        if (checkParents) {
            const Transform* parent = c.transform->parent();
            if (parent != c.parent) {
                c.parent = parent;
                c.ownerDirty = true;
            }
        }
        // The exclusions are stored before refiltering, so the new pairs are judged by them. A
        // trigger on a body has its own object as well as an owner, hence both calls.
        if (c.filterDirty) {
            c.filterDirty = false;
            c.exclude = c.collider->excludeLayers();
            if (c.own) Refilter(*c.own);
            if (c.owner) Refilter(c.owner->object);
        }
        if (c.materialDirty) {
            c.materialDirty = false;
            if (c.own && c.own->object) {
                c.own->object->setFriction(c.collider->friction());
                c.own->object->setRestitution(c.collider->bounciness());
            }
            if (c.owner) ApplyMaterial(*c.owner);
        }
        // May mark bodies for rebuilding, which is why the bodies come in a second loop: several
        // colliders moved at once cost their body one rebuild.
        if (c.ownerDirty || c.shapeDirty) Reattach(c);
    }
    for (auto& b : bodies) {
        if (b->rebuild)
            RebuildBody(*b);
        else if (b->massDirty)
            UpdateMass(*b);
    }
    // Cleared last, since Detach sets it again during this very pass.
    structureDirty = false;
}

// The search begins at the collider's own transform, so a body on the same object wins over one
// further up, and the nearest ancestor wins over the rest. Null means the collider belongs to no
// body.
BodyRecord* PhysicsWorld::Impl::FindOwner(const ColliderRecord& c) const {
    for (const Transform* t = c.transform; t; t = t->parent()) {
        if (auto it = bodyByTransform.find(t); it != bodyByTransform.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Impl::Detach(ColliderRecord& c) {
    if (!c.owner) return;
    BodyRecord& b = *c.owner;
    if (auto it = std::find(b.solids.begin(), b.solids.end(), &c); it != b.solids.end()) {
        // Out of the world until rebuilt, so no pair looks at the compound meanwhile.
        RemoveObject(b.object);
        // The compound holds a plain pointer to the child shape, so it is taken out while the
        // collider still keeps that shape alive.
        if (c.shape) b.compound->removeChildShape(c.shape.get());
        b.solids.erase(it);
        b.rebuild = true;
    }
    // Finds nothing for a solid collider. A trigger's own object is left as it is; Reattach takes
    // it out of the world.
    std::erase(b.triggers, &c);
    c.owner = nullptr;
    c.childIndex = -1;
    structureDirty = true;
}

// Moves a collider to the body it now belongs to, in one of three ways: a solid under a body joins
// that body's compound, a trigger under a body gets its own object that follows along, and a
// collider without a body gets an object standing by itself.
void PhysicsWorld::Impl::Reattach(ColliderRecord& c) {
    BodyRecord* owner = FindOwner(c);
    bool trigger = c.collider->isTrigger();
    c.ownerDirty = false;
    // A collider marked only because the topology changed somewhere ends here if its owner is the
    // same.
    if (owner == c.owner && !c.shapeDirty && trigger == c.isTrigger) return;
    // Needs the old owner and the old shape, so it comes before either is replaced.
    Detach(c);
    if (c.own) RemoveObject(*c.own);
    c.shapeDirty = false;
    c.isTrigger = trigger;
    c.layer = c.collider->layer();
    c.exclude = c.collider->excludeLayers();
    c.owner = owner;
    // The owner is set but the collider enters neither of its lists, so it takes no part in
    // collisions. A later Detach then has only the owner to clear.
    if (owner && c.collider->shape() == ColliderShape::Mesh) {
        if (!c.warnedMesh) {
            engine::Log::Warning("MeshCollider on " + c.collider->gameObject().name() +
                                 " is under a Rigidbody; meshes are static only, so it is left out");
            c.warnedMesh = true;
        }
        return;
    }
    if (owner && !trigger) {
        owner->solids.push_back(&c);
        owner->rebuild = true;
        return;
    }
    MakeOwnObject(c);
    if (owner) owner->triggers.push_back(&c);
}
void PhysicsWorld::Impl::MakeOwnObject(ColliderRecord& c) {
    if (!c.own) c.own = std::make_unique<ObjectRecord>();
    ObjectRecord& o = *c.own;
    // The order matters: out of the world first, then the object is destroyed, and only then is
    // the shape it points to replaced.
    RemoveObject(o);
    o.object.reset();
    o.kind = c.isTrigger ? ObjectRecord::Kind::Trigger : ObjectRecord::Kind::Static;
    o.owner = c.owner;
    o.collider = &c;
    Vector3 position;
    Quaternion rotation;
    WorldPose(*c.transform, position, rotation, c.lastScale);
    // The shape is built from the size without signs, while lastScale keeps them for later
    // comparison. A scale of (-2, 1, 1) builds a shape for (2, 1, 1).
    c.builtScale = shape_math::Abs(c.lastScale);
    c.shape = MakeShape(c, c.builtScale);
    // Without a shape the object stays null, and placing or adding it does nothing.
    if (!c.shape) return;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
    o.object = std::make_unique<btRigidBody>(info);
    o.object->setUserPointer(&o);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // A trigger riding on a body moves with it; everything else here is scenery.
    flags |= c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Replaces the flags the constructor chose for zero mass, so a trigger on a body is kinematic
    // and not static as well.
    o.object->setCollisionFlags(flags);
    if (c.owner) o.object->forceActivationState(DISABLE_DEACTIVATION);
    o.object->setFriction(c.collider->friction());
    o.object->setRestitution(c.collider->bounciness());
    // Placed before it is added, so it enters the broadphase at its real position. Forced, because
    // the last pose may be equal but belongs to the object just destroyed.
    PlaceOwnObject(c, true);
    AddObject(o);
}


void PhysicsWorld::Impl::PlaceOwnObject(ColliderRecord& c, bool force) {
    Vector3 p, scale;
    Quaternion q;
    WorldPose(*c.transform, p, q, scale);
    PlaceOwnObjectAt(c, p, q, scale, force);
}

void PhysicsWorld::Impl::PlaceOwnObjectAt(ColliderRecord& c, Vector3 p, Quaternion q, Vector3 scale, bool force) {
    if (!c.own || !c.own->object) return;
    if (!force && c.placed && p == c.lastPosition && q == c.lastRotation) return;
    // A broken pose is refused before anything is stored, so the object and the remembered pose
    // both stay at the last good one.
    if (!p.IsFinite() || !q.IsFinite()) return;
    c.lastPosition = p;
    c.lastRotation = q;
    c.placed = true;
    // The centre is scaled with its sign and then turned with the pose. A centre of x 1 under
    // scale 2, unrotated at x 5, puts the object at x 7; scale -2 puts it at x 3.
    Vector3 center = Vector3::Scale(scale, CenterOf(*c.collider));
    btTransform w = btTransform(ToBt(q), ToBt(p)) * btTransform(btQuaternion::getIdentity(), ToBt(center));
    btRigidBody* o = c.own->object.get();
    o->setWorldTransform(w);
    // Both poses are set alike, so Bullet sees a jump and not a movement: no velocity comes out of
    // it for a kinematic trigger, and the box does not stretch back to the old place.
    o->setInterpolationWorldTransform(w);
    if (c.own->inWorld) {
        world.updateSingleAabb(o);
        NoteStaticChange(*c.own);
    }
}
// ---------------------------------------------------------------- per step

bool PhysicsWorld::Impl::ParentsKept() const {
    for (const Watched& w : watched) {
        const ColliderRecord& c = *w.collider;
        // An empty range has no recorded revisions to go by, so the parent is compared directly.
        if (w.first == w.end) {
            if (c.transform->parent() != c.parent) return false;
            continue;
        }
        // A transform's revision grows when it gets a new parent.
        const Transform* t = watchedChain[w.first];
        if (t->revision() != watchedRevisions[w.first] && t->parent() != c.parent) return false;
    }
    return true;
}

// An empty range gives false here, so SyncPoses handles those colliders separately.
bool PhysicsWorld::Impl::ChainMoved(const Watched& w) const {
    // In order from the collider's own transform up: while one has not changed, its parent is
    // still the next one (and alive), so the next may be read.
    for (std::uint32_t k = w.first; k < w.end; ++k)
        if (watchedChain[k]->revision() != watchedRevisions[k]) return true;
    return false;
}

namespace {
// Tells which colliders can be watched by revisions alone: those with an object in the world,
// already placed, and not riding on a body. Triggers without a body count too.
bool Still(const ColliderRecord& c) { return c.own && c.own->inWorld && !c.owner && c.placed; }
} // namespace

// Stores all chains end to end in one array. Chains of 3 and 2 transforms with an unwatched
// collider between them give the ranges 0 to 3, 3 to 3 and 3 to 5. Run after the poses are synced,
// since the recorded revisions stand for the poses already placed.
void PhysicsWorld::Impl::WatchColliders() {
    watched.clear();
    watchedChain.clear();
    watchedRevisions.clear();
    for (auto& up : colliders) {
        ColliderRecord& c = *up;
        Watched w{&c, static_cast<std::uint32_t>(watchedChain.size()), 0};
        if (Still(c)) {
            for (const Transform* t = c.transform; t; t = t->parent()) {
                watchedChain.push_back(t);
                watchedRevisions.push_back(t->revision());
            }
        }
        w.end = static_cast<std::uint32_t>(watchedChain.size());
        watched.push_back(w);
    }
    watchValid = true;
}

// Refreshes one entry in place, which works only while its chain keeps its length, as the next
// collider's range starts right behind it. Otherwise the whole list is marked for remaking. The
// range must not be empty.
void PhysicsWorld::Impl::Rewatch(Watched& w) {
    ColliderRecord& c = *w.collider;
    std::uint32_t k = w.first;
    if (Still(c)) {
        for (const Transform* t = c.transform; t && k < w.end; t = t->parent(), ++k) {
            watchedChain[k] = t;
            watchedRevisions[k] = t->revision();
        }
        // A chain as long as before: the entry stands as it is.
        if (k == w.end && !watchedChain[k - 1]->parent()) return;
    }
    watchValid = false;
}

void PhysicsWorld::Impl::SyncOwnPose(ColliderRecord& c, bool layers) {
    if (!c.own || !c.own->inWorld) return;
    // Nothing up the chain has changed since the last placing: the pose has not either.
    std::uint64_t chain = 0;
    // Revisions grow, so a change anywhere in the chain alters the sum: 3, 1 and 7 give 11, and
    // the middle one going to 2 gives 12.
    for (const Transform* t = c.transform; t; t = t->parent()) chain += t->revision();
    if (!c.placed || chain != c.chainRevision) {
        Vector3 p, scale;
        Quaternion q;
        WorldPose(*c.transform, p, q, scale);
        // The shape is built for one scale, so a new scale needs a new object; a new position or
        // rotation only moves the present one.
        if (scale != c.lastScale) {
            MakeOwnObject(c);
        } else {
            PlaceOwnObjectAt(c, p, q, scale, false);
        }
        c.chainRevision = chain;
        // Remaking the object may have produced no shape, and then there is nothing in the world
        // to refilter.
        if (!c.own || !c.own->inWorld) return;
    }
    if (!layers) return;
    int layer = c.collider->layer();
    if (layer != c.layer) {
        c.layer = layer;
        Refilter(*c.own);
    }
}

void PhysicsWorld::Impl::SyncPoses() {
    // Layers are read again only after some object's layer has changed.
    const std::uint32_t layerChanges = engine::GameObject::layerChanges();
    // Without a valid watch list every collider is gone through anyway, so the layers are read
    // along with the poses.
    const bool layers = !watchValid || layerChanges != seenLayerChanges;
    seenLayerChanges = layerChanges;
    if (!watchValid) {
        for (auto& up : colliders) SyncOwnPose(*up, true);
        WatchColliders();
    } else {
        // Syncing a collider may remake its object and mark the list invalid, but the list itself
        // is not resized here. The loop can finish, and the next call makes the list anew.
        for (Watched& w : watched) {
            // Colliders on a body or out of the world are looked at on every call.
            if (w.first == w.end) {
                SyncOwnPose(*w.collider, layers);
            } else if (ChainMoved(w)) {
                SyncOwnPose(*w.collider, layers);
                Rewatch(w);
            } else if (layers) {
                SyncOwnPose(*w.collider, true);
            }
        }
    }
    for (auto& up : bodies) {
        BodyRecord& b = *up;
        if (!b.object.inWorld) continue;
        const Transform& t = *b.transform;
        // A new scale cannot be met by moving the body, so it asks for a rebuild.
        bool rebuild = t.lossyScale() != b.lastScale;
        bool refilter = false;
        for (ColliderRecord* c : b.solids) {
            // On the body's own object the pose is the body's; right below it, an unchanged
            // revision means an unchanged pose. Deeper down the chain is walked again.
            if (c->transform != &t && RelativeRevision(t, *c->transform) != c->relRevision) {
                Vector3 pos, scale;
                Quaternion rot;
                ChainPose(t, *c->transform, pos, rot, scale);
                // The revision may have changed while the pose relative to the body did not. Only
                // a real difference costs a rebuild; otherwise the new revision is noted and the
                // walk is spared next time.
                if (pos != c->relPosition || rot != c->relRotation || scale != c->relScale)
                    rebuild = true;
                else
                    c->relRevision = RelativeRevision(t, *c->transform);
            }
            if (!layers) continue;
            int layer = c->collider->layer();
            if (layer != c->layer) {
                c->layer = layer;
                refilter = true;
            }
        }
        // One refilter serves the body however many of its colliders changed layer.
        if (refilter && !rebuild) Refilter(b.object);
        if (rebuild) {
            RebuildBody(b);
            continue;
        }
        Vector3 p = t.position();
        Quaternion q = t.rotation();
        // WriteBack stores the pose it leaves on the transform, so a difference here means
        // something else has moved the object since.
        if (p == b.lastPosition && q == b.lastRotation) continue;
        if (!p.IsFinite() || !q.IsFinite()) continue;  // a broken pose is not pushed into the world
        // Moved by hand: the body is placed there (a teleport, for kinematic bodies too).
        b.lastPosition = p;
        b.lastRotation = q;
        // The offset leads from the object's pose to Bullet's, and WriteBack undoes it. With an
        // offset of 1 up, an unrotated object at y 5 is at y 6 in Bullet and is written back as 5.
        btTransform w = btTransform(ToBt(q), ToBt(p)) * b.offset;
        b.rb()->setWorldTransform(w);
        b.rotationKnown = false;
        b.rb()->setInterpolationWorldTransform(w);
        world.updateSingleAabb(b.rb());
    }
}

void PhysicsWorld::Impl::ApplyForces(float dt) {
    for (auto& up : bodies) {
        BodyRecord& b = *up;
        b.rotationKnown = false;  // the step moves it
        if (!b.object.inWorld) continue;
        Rigidbody& r = *b.body;
        btRigidBody* rb = b.rb();
        b.preStepVelocity = FromBt(rb->getLinearVelocity());
        // ClampFastMotion sweeps from this point after the step, so it is taken before a requested
        // move changes the pose.
        b.preStepOrigin = rb->getWorldTransform().getOrigin();
        b.kinematicTarget = false;
        if (r._hasMove || r._hasMoveRotation) {
            // The half of the pose that was not asked for stays at its last known value.
            Vector3 p = r._hasMove ? r._movePosition : b.lastPosition;
            Quaternion q = r._hasMoveRotation ? r._moveRotation : b.lastRotation;
            btTransform w = btTransform(ToBt(q), ToBt(p)) * b.offset;
            rb->setWorldTransform(w);
            // A kinematic body keeps its old interpolation pose: moved 0.1 in a step of 0.02, it
            // pushes others at 5 units a second. For a dynamic body both poses are set, which
            // makes the move a teleport.
            if (r.isKinematic()) {
                // Bullet derives the kinematic velocity from the previous pose, so others get pushed.
                b.kinematicTarget = true;
                b.targetPosition = p;
                b.targetRotation = q;
            } else {
                rb->setInterpolationWorldTransform(w);
            }
            r._hasMove = r._hasMoveRotation = false;
        }
        // Run on every way out from here on, so what was gathered for one step does not act again
        // in the next.
        auto clear = [&r] {
            r._force = r._torque = r._impulse = r._angularImpulse = {};
            r._acceleration = r._angularAcceleration = r._velocityChange = r._angularVelocityChange = {};
        };
        if (r.isKinematic()) {
            clear();
            continue;
        }
        // A requested sleep is over once Bullet no longer reports the body asleep. Automatic
        // deactivation is then switched off again, so Bullet does not put the body to sleep by
        // itself.
        if (r._sleepRequested && rb->getActivationState() != ISLAND_SLEEPING) {
            // Woken by a touch.
            r._sleepRequested = false;
            rb->forceActivationState(DISABLE_DEACTIVATION);
        }
        if (rb->getActivationState() == ISLAND_SLEEPING) {
            clear();
            continue;
        }
        // These two kinds ignore mass and go straight into the velocity: an acceleration of 10
        // over a step of 0.02 adds 0.2.
        Vector3 v = FromBt(rb->getLinearVelocity()) + r._velocityChange + r._acceleration * dt;
        Vector3 w = FromBt(rb->getAngularVelocity()) + r._angularVelocityChange + r._angularAcceleration * dt;
        // One sum is enough for the test, as a NaN or infinity in any part leaves the total
        // non-finite. Nothing has been handed to Bullet yet, so the body keeps its old velocity.
        Vector3 sums = r._impulse + r._angularImpulse + r._force + r._torque;
        if (!v.IsFinite() || !w.IsFinite() || !sums.IsFinite()) {
            engine::Log::Error("Rigidbody on " + r.gameObject().name() + ": forces of this step overflow; ignored");
            clear();
            continue;
        }
        // Dividing slows the body without ever turning it round. A drag of 50 over 0.02 halves the
        // speed, and a drag of 200 leaves a fifth, where multiplying by 1 - drag * dt would
        // reverse it.
        v /= 1.0f + r.drag() * dt;
        w /= 1.0f + r.angularDrag() * dt;
        v = Vector3::Scale(v, FromBt(rb->getLinearFactor()));
        w = Vector3::Scale(w, FromBt(rb->getAngularFactor()));
        // The impulses below can push the spin past this limit again, which is why WriteBack
        // limits it once more.
        w = Vector3::ClampMagnitude(w, r.maxAngularVelocity());
        rb->setLinearVelocity(ToBt(v));
        rb->setAngularVelocity(ToBt(w));
        // Impulses change the velocity at once, while forces are kept by Bullet and integrated
        // during the step. Both come after the drag, so it does not weaken them in this step.
        if (r._impulse != Vector3{}) rb->applyCentralImpulse(ToBt(r._impulse));
        if (r._angularImpulse != Vector3{}) rb->applyTorqueImpulse(ToBt(r._angularImpulse));
        if (r._force != Vector3{}) rb->applyCentralForce(ToBt(r._force));
        if (r._torque != Vector3{}) rb->applyTorque(ToBt(r._torque));
        clear();
    }
}

namespace {

// Hits of a body's swept sphere against what the body may touch, facing the motion.
struct SweepAgainst final : btCollisionWorld::ClosestConvexResultCallback {
    SweepAgainst(const ObjectRecord& me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), me(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* other = object ? static_cast<const ObjectRecord*>(object->getUserPointer()) : nullptr;
        // Triggers have no contact response and must not stop a body. Objects without a record
        // cannot be judged by the layer rules and are passed over.
        return other && other != &me && object->hasContactResponse() && ObjectsMayTouch(me, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Already touching at the start, or a surface it moves away from: not what it would tunnel through.
        if (r.m_hitFraction <= 0.0f || n.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const ObjectRecord& me;
};

} // namespace

void PhysicsWorld::Impl::ClampFastMotion(BodyRecord& b) {
    btRigidBody* rb = b.rb();
    btTransform pose = rb->getWorldTransform();
    btVector3 to = pose.getOrigin();
    // Moves no longer than the radius need no sweep. With radius 0.5, a move of 0.4 compares 0.16
    // with 0.25 and returns.
    if ((to - b.preStepOrigin).length2() <= b.ccdRadius * b.ccdRadius) return;
    btSphereShape sphere(b.ccdRadius);
    // Start and end share the final rotation, so the sweep is a straight slide.
    btTransform start(pose.getRotation(), b.preStepOrigin);
    SweepAgainst sweep(b.object, b.preStepOrigin, to);
    world.convexSweepTest(&sphere, start, pose, sweep);
    if (!sweep.hasHit()) return;
    // Back to where the sphere met the surface; the next step's contact stops it there.
    pose.setOrigin(b.preStepOrigin.lerp(to, sweep.m_closestHitFraction));
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(rb);
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& up : bodies) {
        BodyRecord& b = *up;
        if (!b.object.inWorld) continue;
        Rigidbody& r = *b.body;
        Transform& t = *b.transform;
        btRigidBody* rb = b.rb();
        if (r.isKinematic()) {
            // Without a requested move the transform already holds the pose. With one, the
            // requested pose is written and not Bullet's, which keeps out rounding from the
            // offset.
            if (!b.kinematicTarget) continue;
            t.SetPositionAndRotation(b.targetPosition, b.targetRotation);
        } else {
            if (rb->getActivationState() == ISLAND_SLEEPING) continue;
            // May pull the body back, so it runs before the pose is read for the transform.
            if (b.ccdRadius > 0.0f) ClampFastMotion(b);
            btVector3 w = rb->getAngularVelocity();
            float maxW = r.maxAngularVelocity();
            // Keeps the axis and shortens the spin: at length 20 with a limit of 7 it is
            // multiplied by 0.35.
            if (w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
            btTransform pose = rb->getWorldTransform() * b.offsetInverse;
            Vector3 p = FromBt(pose.getOrigin());
            Quaternion q = FromBt(pose.getRotation());
            if (!p.IsFinite() || !q.IsFinite() || !FromBt(rb->getLinearVelocity()).IsFinite()) {
                // Blown up (a non-finite force or pose): back to the last good pose, at rest.
                engine::Log::Error("Rigidbody on " + r.gameObject().name() + " left the finite world; reset to its last pose");
                btTransform w = btTransform(ToBt(b.lastRotation), ToBt(b.lastPosition)) * b.offset;
                rb->setWorldTransform(w);
                rb->setInterpolationWorldTransform(w);
                rb->setLinearVelocity(btVector3(0, 0, 0));
                rb->setAngularVelocity(btVector3(0, 0, 0));
                rb->forceActivationState(DISABLE_DEACTIVATION);  // Bullet switches off what overflows
                world.updateSingleAabb(rb);
                // Skips the update of the last pose below, so the good one stays available.
                continue;
            }
            t.SetPositionAndRotation(p, q.normalized());
            b.rotation = q;  // what rotation() works out of this pose
            b.rotationKnown = true;
        }
        // Read back from the transform, since going through the parents can round the values.
        // Storing p and q instead could make the next SyncPoses take that rounding for a move by
        // hand.
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
    }
}

} // namespace physics
