// Shapes of the colliders, and the compound, mass and settings of each body.
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/ShapeMath.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WorldRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace physics {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Applied to half extents and radii, so a box of zero thickness still collides as one 0.0002 m
// thick. MassOf does not use it: the same flat box counts there with zero volume.
constexpr float kMinDimension = 1e-4f;  // metres; thinner shapes are thickened to this
constexpr float kPi = std::numbers::pi_v<float>;

// Volume (m^3) and principal moments per kg about the shape's centre, in the collider's frame.
struct MassShare {
    float volume = 0.0f;
    Vector3 unitInertia;
};

// Expects the absolute scale the shape is built with, since a negative one could turn the volume
// negative. A 2 x 1 x 1 box gives volume 2 and moments of about (0.167, 0.417, 0.417) per kg;
// RebuildBody weights them by volume, and UpdateMass multiplies by the mass.
MassShare MassOf(const Collider& c, Vector3 scale) {
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vector3 s = Vector3::Scale(scale, static_cast<const BoxCollider&>(c).size());
        return {s.x * s.y * s.z, Vector3{s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y} / 12.0f};
    }
    case ColliderShape::Sphere: {
        // An uneven scale can't stretch a sphere, so the largest component decides, as it does in
        // MakeShape; the two must agree or the mass won't fit the shape.
        float r = static_cast<const SphereCollider&>(c).radius() * shape_math::MaxComponent(scale);
        float i = 0.4f * r * r;
        return {4.0f / 3.0f * kPi * r * r * r, {i, i, i}};
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        int axis = static_cast<int>(cap.direction());
        auto sc = shape_math::ScaleCapsule(cap.radius(), cap.height(), axis, scale);
        float r = sc.radius, h = 2.0f * sc.halfSegment;
        float vCyl = kPi * r * r * h, vSph = 4.0f / 3.0f * kPi * r * r * r, v = vCyl + vSph;
        // A capsule without volume would divide by zero in the fractions below.
        if (v <= 0.0f) return {};
        float fc = vCyl / v, fs = vSph / v;
        float along = fc * r * r * 0.5f + fs * 0.4f * r * r;
        // The two half spheres sit off the centre, which adds the terms in h. With r = 0.5 and h =
        // 1 the cylinder holds 0.6 of the volume and the caps 0.4, giving about 0.115 along the
        // axis and 0.3025 across it.
        float across = fc * (h * h / 12.0f + r * r / 4.0f) + fs * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
        Vector3 i{across, across, across};
        if (axis == 0) i.x = along;
        else if (axis == 1) i.y = along;
        else i.z = along;
        return {v, i};
    }
    // A mesh adds no volume, so beside primitive colliders it has no say in the centre of mass or
    // the inertia.
    case ColliderShape::Mesh: return {};
    }
    return {};
}

} // namespace

Vector3 CenterOf(const Collider& c) {
    switch (c.shape()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case ColliderShape::Mesh: return {};
    }
    return {};
}

// Walks up from the child and stops before the body, whose own pose and scale are left out; a
// child that is the body itself gets the identity. A child at (1, 0, 0) under a parent at (0, 1,
// 0) with scale 2 and no rotation ends at (2, 1, 0). Scales are multiplied per axis without regard
// to rotations in between.
void ChainPose(const Transform& body, const Transform& child, Vector3& pos, Quaternion& rot, Vector3& scale) {
    pos = {};
    rot = Quaternion::identity();
    scale = Vector3::one();
    for (const Transform* t = &child; t && t != &body; t = t->parent()) {
        pos = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), pos);
        rot = t->localRotation() * rot;
        scale = Vector3::Scale(t->localScale(), scale);
    }
}

// Builds the shape around the collider's origin without its centre offset, which the caller has to
// put into the pose. The old triangle arrays are freed at once while c.shape may still point into
// them, so the old shape must be out of use by now. Null comes back only for a mesh without a
// usable triangle.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(ColliderRecord& c, Vector3 scale) {
    scale = shape_math::Abs(scale);
    std::unique_ptr<btCollisionShape> shape;
    c.mesh.reset();
    switch (c.collider->shape()) {
    case ColliderShape::Box: {
        Vector3 half = Vector3::Scale(scale, static_cast<const BoxCollider&>(*c.collider).size()) * 0.5f;
        half = {std::max(half.x, kMinDimension), std::max(half.y, kMinDimension), std::max(half.z, kMinDimension)};
        // Half extents of 1 keep the margin at 0.04; a smallest half extent of 0.05 brings it down
        // to 0.01.
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // The margin lies inside the box; keep it well inside thin boxes.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere: {
        float r = static_cast<const SphereCollider&>(*c.collider).radius() * shape_math::MaxComponent(scale);
        shape = std::make_unique<btSphereShape>(std::max(r, kMinDimension));
        break;
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(*c.collider);
        int axis = static_cast<int>(cap.direction());
        auto sc = shape_math::ScaleCapsule(cap.radius(), cap.height(), axis, scale);
        float r = std::max(sc.radius, kMinDimension);
        // With next to no straight part the capsule is just a sphere. Otherwise Bullet wants the
        // distance between the cap centres, not the full height, hence twice the half segment
        // below.
        if (sc.halfSegment < kMinDimension)
            shape = std::make_unique<btSphereShape>(r);
        else if (axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(r, 2.0f * sc.halfSegment);
        else if (axis == 1)
            shape = std::make_unique<btCapsuleShape>(r, 2.0f * sc.halfSegment);
        else
            shape = std::make_unique<btCapsuleShapeZ>(r, 2.0f * sc.halfSegment);
        break;
    }
    case ColliderShape::Mesh: {
        const auto& mc = static_cast<const MeshCollider&>(*c.collider);
        auto mesh = std::make_unique<MeshData>();
        // The scale goes into the vertices themselves, so the Bullet shape needs no scaling of its
        // own.
        for (const Vector3& v : mc.vertices()) mesh->vertices.push_back(ToBt(Vector3::Scale(scale, v)));
        const auto& idx = mc.indices();
        // Counts indices, not triangles: eight indices leave two over, and one triangle with a bad
        // index adds three more, making five.
        std::size_t dropped = idx.size() % 3;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= mc.vertices().size() || idx[i + 1] >= mc.vertices().size() || idx[i + 2] >= mc.vertices().size()) {
                dropped += 3;
                continue;
            }
            for (int k = 0; k < 3; ++k) mesh->indices.push_back(static_cast<int>(idx[i + static_cast<std::size_t>(k)]));
        }
        if (dropped > 0)
            engine::Log::Warning("MeshCollider on " + c.collider->gameObject().name() + ": " + std::to_string(dropped) +
                                 " indices out of range or incomplete, dropped");
        if (mesh->indices.empty()) {
            engine::Log::Warning("MeshCollider on " + c.collider->gameObject().name() + " has no triangles");
            return nullptr;
        }
        // Bullet keeps pointers into these vectors and copies nothing, so they must not grow or be
        // freed while the shape lives. Moving the owning pointer into the record below leaves
        // their addresses unchanged.
        mesh->arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(mesh->vertices.size()), reinterpret_cast<btScalar*>(mesh->vertices.data()),
            static_cast<int>(sizeof(btVector3)));
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true);
        c.mesh = std::move(mesh);
        break;
    }
    }
    shape->setUserPointer(&c);
    return shape;
}

// Turns the solid colliders into one compound whose frame sits at the centre of mass along the
// principal axes, because Bullet wants its body origin there and a diagonal inertia. Triggers take
// no part. The Bullet body itself must already exist; it is kept and given new contents.
void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
    // The loop below frees child shapes the old compound still points at, so the world must not
    // see the body until it has the new one.
    RemoveObject(b.object);
    Rigidbody& r = *b.body;
    const Transform& t = r.transform();
    Vector3 bodyScale = t.lossyScale();
    b.lastScale = bodyScale;

    // Shapes, and the mass shared out by volume.
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    std::vector<btTransform> poses;
    float totalVolume = 0.0f;
    btVector3 weighted(0, 0, 0);
    std::vector<MassShare> shares;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRecord& c = *b.solids[i];
        ChainPose(t, *c.transform, c.relPosition, c.relRotation, c.relScale);
        c.relRevision = RelativeRevision(t, *c.transform);
        // The sign matters for the position but not for the shape: with a body scale of -1 along
        // x, a centre at x = 0.5 has to land at -0.5, while the shape is built with scale 1.
        Vector3 signedScale = Vector3::Scale(bodyScale, c.relScale);
        c.builtScale = shape_math::Abs(signedScale);
        c.shape = MakeShape(c, c.builtScale);
        c.childIndex = static_cast<int>(i);
        c.layer = c.collider->layer();
        // ChainPose leaves out the body's own scale, so it is applied here; the Bullet frame
        // carries no scale.
        Vector3 pos = Vector3::Scale(bodyScale, c.relPosition) + c.relRotation * Vector3::Scale(signedScale, CenterOf(*c.collider));
        poses.emplace_back(ToBt(c.relRotation), ToBt(pos));
        shares.push_back(MassOf(*c.collider, c.builtScale));
        totalVolume += shares.back().volume;
        weighted += ToBt(pos) * shares.back().volume;
    }
    btVector3 com(0, 0, 0);
    // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3. Without any volume it stays
    // at the body's origin.
    if (totalVolume > 0.0f) com = weighted / totalVolume;
    btMatrix3x3 tensor;
    tensor.setZero();
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // When no collider has volume, as with meshes alone, each counts the same instead of
        // dividing by zero.
        float w = totalVolume > 0.0f ? shares[i].volume / totalVolume : 1.0f / static_cast<float>(shares.size());
        const btMatrix3x3& rot = poses[i].getBasis();
        Vector3 u = shares[i].unitInertia;
        // Turns the diagonal moments from the collider's axes into the body's: rotation times
        // diagonal times transposed rotation.
        btMatrix3x3 local = rot.scaled(btVector3(u.x, u.y, u.z)) * rot.transpose();
        btVector3 d = poses[i].getOrigin() - com;
        // Parallel axis theorem per kg, moving each share to the common centre. In the example
        // above the offsets are -3 and 1, so the y and z moments grow by 9 * 0.25 + 1 * 0.75 = 3
        // and x by nothing.
        btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                          -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                          -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
        for (int row = 0; row < 3; ++row) tensor[row] += (local[row] + shift[row]) * w;
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    if (shares.empty()) {
        b.unitInertia = Vector3::one();
    } else {
        tensor.diagonalize(axes, 1e-9f, 32);
        // Bullet reads a zero moment as no turning about that axis, so the moments are kept above
        // zero.
        b.unitInertia = {std::max(tensor[0][0], 1e-9f), std::max(tensor[1][1], 1e-9f), std::max(tensor[2][2], 1e-9f)};
    }
    btQuaternion axesRotation;
    axes.getRotation(axesRotation);
    b.inertiaRotation = FromBt(axesRotation);
    b.derivedCenterOfMass = FromBt(com);
    // A custom centre moves only the frame; the derived moments remain those about the derived
    // centre.
    btVector3 useCom = r._customCenterOfMass ? ToBt(r._centerOfMass) : com;
    b.offset = btTransform(axes, useCom);
    b.offsetInverse = b.offset.inverse();

    const btTransform& toBody = b.offsetInverse;
    // Children were posed in the object frame and now go into the shifted one: with the centre at
    // x = 3 and unturned axes, a child at x = 4 sits at x = 1.
    for (std::size_t i = 0; i < b.solids.size(); ++i) compound->addChildShape(toBody * poses[i], b.solids[i]->shape.get());
    // The body gets the new compound before the move below frees the old one, so it never points
    // at a freed shape.
    b.rb()->setCollisionShape(compound.get());
    b.compound = std::move(compound);

    // Fast bodies sweep a sphere inside their shape after each step (ClampFastMotion); Bullet's
    // own sweep leaves compound shapes out.
    b.ccdRadius = 0.0f;
    if (!b.solids.empty() && !r.isKinematic()) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        // A 2 x 1 x 1 box has a smallest half extent of 0.5 and so sweeps a radius of about 0.4.
        b.ccdRadius = 0.8f * std::min({half.x(), half.y(), half.z()});
    }
    ApplyMaterial(b);
    UpdateMass(b);
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
    // The transform holds the object's pose while Bullet holds that of the centre of mass; the
    // offset leads from one to the other.
    btTransform w = btTransform(ToBt(b.lastRotation), ToBt(b.lastPosition)) * b.offset;
    b.rb()->setWorldTransform(w);
    b.rotationKnown = false;
    b.rb()->setInterpolationWorldTransform(w);
    // Has to come before the body is added: Bullet gives a body the world's gravity on adding
    // unless the flag set in here forbids it.
    ApplyBodySettings(b);
    AddObject(b.object);
    b.rebuild = false;
}

void PhysicsWorld::Impl::UpdateMass(BodyRecord& b) {
    Rigidbody& r = *b.body;
    if (r.isKinematic()) {
        b.rb()->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        // A custom inertia is used as it stands, whatever the mass; the derived one is per kg and
        // grows with it.
        Vector3 inertia = r._customInertia ? r._inertia : b.unitInertia * r.mass();
        b.rb()->setMassProps(r.mass(), ToBt(inertia));
    }
    b.rb()->updateInertiaTensor();
    // Must follow setMassProps, which changes the static flag by mass.
    ApplyFlags(b);
    b.massDirty = false;
}

void PhysicsWorld::Impl::ApplyFlags(BodyRecord& b) {
    // setMassProps marks a massless body static; a kinematic one must not be.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.body->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb()->setCollisionFlags(flags);
}

void PhysicsWorld::Impl::ApplyMaterial(BodyRecord& b) {
    // Per-child surfaces are combined in the contact callback; this is for Bullet's own contacts.
    float friction = 0.0f, bounce = 0.0f;
    for (const ColliderRecord* c : b.solids) {
        friction += c->collider->friction();
        bounce += c->collider->bounciness();
    }
    float n = b.solids.empty() ? 1.0f : static_cast<float>(b.solids.size());
    // The plain average over the colliders: 0.2 and 0.6 give 0.4. A body without solids gets fixed
    // values, and n = 1 avoids 0 / 0.
    b.rb()->setFriction(b.solids.empty() ? 0.6f : friction / n);
    b.rb()->setRestitution(bounce / n);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b) {
    Rigidbody& r = *b.body;
    btRigidBody* rb = b.rb();
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(r.useGravity() && !r.isKinematic() ? ToBt(gravity) : btVector3(0, 0, 0));
    std::uint32_t f = r.constraints();
    // A factor of 0 cancels motion along that world axis: FreezePositionY alone gives (1, 0, 1).
    rb->setLinearFactor(btVector3(f & FreezePositionX ? 0.0f : 1.0f, f & FreezePositionY ? 0.0f : 1.0f, f & FreezePositionZ ? 0.0f : 1.0f));
    rb->setAngularFactor(btVector3(f & FreezeRotationX ? 0.0f : 1.0f, f & FreezeRotationY ? 0.0f : 1.0f, f & FreezeRotationZ ? 0.0f : 1.0f));
    rb->setDamping(0.0f, 0.0f);
    // Keeps Bullet from putting the body to sleep by itself. A requested sleep is left alone,
    // except on a kinematic body, which has to stay active.
    if (!r._sleepRequested || r.isKinematic()) rb->forceActivationState(DISABLE_DEACTIVATION);
}

} // namespace physics
