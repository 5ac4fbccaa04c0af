#pragma once
// Bullet-side records of the physics world. Included only by the physics sources: nothing of
// Bullet reaches the public headers.
#include "platform/engine/Collision.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/StaticGrid.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace physics {

struct BodyRecord;
struct ColliderRecord;

// What changed on a Rigidbody, for PhysicsWorld::BodyChanged.
namespace body_change {
inline constexpr unsigned kMass = 1;       // mass or inertia
inline constexpr unsigned kSettings = 2;   // gravity, constraints
inline constexpr unsigned kRebuild = 4;    // kinematic flag, centre of mass
} // namespace body_change

inline btVector3 ToBt(engine::Vector3 v) { return {v.x, v.y, v.z}; }
inline engine::Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(engine::Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline engine::Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet collision object's user pointer points at.
struct ObjectRecord {
    enum class Kind { Static, Trigger, Body };
    Kind kind = Kind::Static;
    BodyRecord* owner = nullptr;         // Body, and a Trigger that rides on a body
    ColliderRecord* collider = nullptr;  // Static and Trigger: their one collider
    std::unique_ptr<btRigidBody> object;
    bool inWorld = false;
};

// Triangle arrays a mesh shape points into.
struct MeshData {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    engine::Transform* transform = nullptr;  // the collider's, kept: every step reads it
    engine::Ref<Collider> ref;
    std::uint64_t id = 0;
    BodyRecord* owner = nullptr;  // null: static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<ObjectRecord> own;  // static colliders and triggers have their own object
    int childIndex = -1;                // solid collider of a body: its index in the compound
    bool shapeDirty = true;
    bool ownerDirty = true;
    bool filterDirty = false;
    bool materialDirty = false;
    bool isTrigger = false;             // as built
    bool warnedMesh = false;
    engine::Vector3 builtScale{1, 1, 1};
    // Pose last pushed into an own object.
    engine::Vector3 lastPosition;
    engine::Quaternion lastRotation;
    engine::Vector3 lastScale{1, 1, 1};
    bool placed = false;
    std::uint64_t chainRevision = ~0ull;  // sum of the transform revisions up the parents when placed
    // Pose within the owner's object as last built (from the local chain, exact to compare).
    engine::Vector3 relPosition;
    engine::Quaternion relRotation;
    engine::Vector3 relScale{1, 1, 1};
    // The collider's transform revision when that pose was found, for a collider right below its
    // body's object (nothing else in between can move it); ~0: look again.
    std::uint64_t relRevision = ~0ull;
    int layer = 0;
    LayerMask exclude;
    const engine::Transform* parent = nullptr;  // to notice a new parent

    bool dynamic() const;
};

struct BodyRecord {
    Rigidbody* body = nullptr;
    engine::Transform* transform = nullptr;  // the body's, kept: every step reads it
    engine::Ref<Rigidbody> ref;
    std::uint64_t id = 0;
    ObjectRecord object;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> solids;    // in compound child order
    std::vector<ColliderRecord*> triggers;
    btTransform offset = btTransform::getIdentity();  // centre of mass and principal axes in the object frame
    btTransform offsetInverse = btTransform::getIdentity();  // offset.inverse(), kept with it
    engine::Vector3 unitInertia{1, 1, 1};   // derived principal moments per kg
    engine::Quaternion inertiaRotation;
    engine::Vector3 derivedCenterOfMass;
    bool rebuild = true;
    bool massDirty = false;
    bool kinematicTarget = false;  // write the moved-to pose back after the step
    engine::Vector3 targetPosition;
    engine::Quaternion targetRotation;
    engine::Vector3 lastPosition;
    engine::Quaternion lastRotation;
    engine::Vector3 lastScale{1, 1, 1};
    engine::Vector3 preStepVelocity;
    btVector3 preStepOrigin{0, 0, 0};
    float ccdRadius = 0.0f;  // metres; 0: no sweep
    bool aabbPending = false;  // placed by hand since its broadphase box was last brought up to date
    // Rigidbody::rotation() of the Bullet pose as it stands, while known: every change of that pose
    // forgets it, and the write-back after a step works it out anyway.
    engine::Quaternion rotation;
    bool rotationKnown = false;

    btRigidBody* rb() const { return object.object.get(); }
};

inline bool ColliderRecord::dynamic() const { return owner && !owner->body->isKinematic(); }

// Whether two colliders may touch: not parts of one body, at least one on a body, not both
// solid without a dynamic body, layers allowed by the matrix and by each one's excluded layers.
bool CollidersMayTouch(const ColliderRecord& a, const ColliderRecord& b);
// The same for two Bullet objects (a body: any of its solid colliders).
bool ObjectsMayTouch(const ObjectRecord& a, const ObjectRecord& b);

// Centre of a primitive collider in its object's frame (local units); zero for a mesh.
engine::Vector3 CenterOf(const Collider& c);
// Pose of `child` in the frame of `body` from the local fields along the way: the same numbers
// every step while nothing in between moves, so it can be compared for changes.
void ChainPose(const engine::Transform& body, const engine::Transform& child, engine::Vector3& pos,
               engine::Quaternion& rot, engine::Vector3& scale);

// What stands for `child`'s pose relative to `body` not having changed: the child's transform
// revision when the child sits right below the body's object, ~0 (unknown) deeper down.
inline std::uint64_t RelativeRevision(const engine::Transform& body, const engine::Transform& child) {
    return child.parent() == &body ? child.revision() : ~0ull;
}

// The collider a Bullet object stands for; for a body, its solid child at `childIndex`.
ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex);

// A touching pair of colliders, keyed by their ids (a has the smaller id).
struct ContactPair {
    engine::Ref<Collider> a, b;
    std::uint64_t idA = 0, idB = 0;
    bool trigger = false;
    bool entered = false;     // enter sent (or queued)
    bool seen = false;        // touching in this step
    bool asleep = false;      // only sleeping contacts this step
    engine::Vector3 impulseOnA;                   // N s
    std::vector<engine::ContactPoint> contactsA;  // normals towards a
};

struct PairKey {
    std::uint64_t a, b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

// Bullet's world. Its pass for predictive contacts works out every moving body's next pose only
// to see whether the body sweeps ahead, and no body here sets the motion threshold that asks for
// that (fast bodies are clamped after the step instead): while none does, the pass is skipped.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
    // Bullet's own walk every object the world holds, statics too; only moving bodies can be
    // kinematic or awake (a static is put to sleep when added and nothing here wakes it).
    void saveKinematicState(btScalar timeStep) override;
    void updateAabbs() override;

private:
    btAlignedObjectArray<btCollisionObject*> _awake;  // updateAabbs' list, kept for its storage
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;
    engine::Vector3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::unordered_map<const engine::Transform*, BodyRecord*> bodyByTransform;
    std::unordered_map<PairKey, ContactPair, PairKeyHash> pairs;
    std::uint64_t nextId = 1;
    bool topologyDirty = true;   // a body came or went: every collider looks for its owner
    bool structureDirty = true;  // something to do before the next query
    unsigned matrixRevision = 0;
    bool reporting = false;
    // Static colliders for short rays (WorldQueries.cpp): rebuilt when one comes, goes or moves.
    StaticGrid staticGrid;
    unsigned staticRevision = 1;
    unsigned staticGridRevision = 0;
    bool bodiesAsleep = false;   // some body's box may sit in the broadphase's resting tree
    // Bodies placed by hand (Rigidbody::SetPosition and kin) whose broadphase boxes wait for the
    // next query or step, so that a position and a rotation set one after the other cost one update.
    std::vector<BodyRecord*> pendingAabbs;
    void NoteBodyPlaced(BodyRecord& b) {
        if (b.aabbPending || !b.object.inWorld) return;
        b.aabbPending = true;
        pendingAabbs.push_back(&b);
    }
    void UpdatePendingAabbs() {
        if (!pendingAabbs.empty()) UpdatePendingAabbsNow();
    }
    void UpdatePendingAabbsNow();
    void UpdatePlacedAabb(btRigidBody& rb);
    void ForgetPendingAabb(BodyRecord& b);
    void SyncStaticGrid() {
        if (staticGridRevision != staticRevision)
            SyncStaticGridNow();
        else
            staticGrid.SyncLayers();
    }
    void SyncStaticGridNow();
    // Every collider in the order of `colliders`; one with an object of its own that rides on no
    // body (the scenery) keeps the transforms from its own up to the root and their revisions as
    // last placed: a step compares these numbers instead of reading its records. Built afresh
    // after any change of structure.
    struct Watched {
        ColliderRecord* collider;
        std::uint32_t first, end;  // its span of watchedChain and watchedRevisions; empty: not still
    };
    std::vector<Watched> watched;
    std::vector<const engine::Transform*> watchedChain;
    std::vector<std::uint32_t> watchedRevisions;
    bool watchValid = false;
    std::uint32_t seenLayerChanges = 0;  // engine::GameObject::layerChanges() as of the last read of layers
    void WatchColliders();
    bool ChainMoved(const Watched& w) const;
    void Rewatch(Watched& w);
    bool ParentsKept() const;
    // An own object's pose (and with `layers`, its layer) brought up to date.
    void SyncOwnPose(ColliderRecord& c, bool layers);
    void NoteStaticChange(const ObjectRecord& o) {
        if (o.object && StaticGrid::Holds(*o.object)) ++staticRevision;
    }

    // ---- structure (WorldSync.cpp)
    // Owners, shapes and bodies brought up to date; with checkParents, new parents noticed too.
    void SyncStructure(bool checkParents);
    // SyncStructure(false) as queries call it, without the call while nothing waits.
    void SyncStructureForQuery() {
        if (structureDirty || Layers::matrixRevision() != matrixRevision) SyncStructure(false);
    }
    BodyRecord* FindOwner(const ColliderRecord& c) const;
    void Reattach(ColliderRecord& c);
    void Detach(ColliderRecord& c);
    std::unique_ptr<btCollisionShape> MakeShape(ColliderRecord& c, engine::Vector3 scale);
    void MakeOwnObject(ColliderRecord& c);
    void PlaceOwnObject(ColliderRecord& c, bool force);
    void PlaceOwnObjectAt(ColliderRecord& c, engine::Vector3 position, engine::Quaternion rotation,
                          engine::Vector3 scale, bool force);
    void RebuildBody(BodyRecord& b);
    void UpdateMass(BodyRecord& b);
    void ApplyFlags(BodyRecord& b);
    void ApplyBodySettings(BodyRecord& b);
    void AddObject(ObjectRecord& o);
    void RemoveObject(ObjectRecord& o);
    // Out of the world and in again, so the broadphase filters its pairs afresh.
    void Refilter(ObjectRecord& o);
    void RefilterAll();
    void ApplyMaterial(BodyRecord& b);
    // ---- per step (WorldSync.cpp)
    void SyncPoses();
    void ApplyForces(float dt);
    void WriteBack();
    void ClampFastMotion(BodyRecord& b);
    // ---- contacts (WorldContacts.cpp)
    void ReportContacts();
    void DropPairsOf(std::uint64_t colliderId);

};

} // namespace physics
