/*
 * Turns collisions into lasting damage on the car's meshes, wheels, detachable parts and lights,
 * and reports how much there is. StartStep clears the state flags and runs Initialize, which
 * gathers the pieces under the car root and records mesh vertices and wheel poses as an original
 * and a damaged copy. OnCollision then scales the hit, stores the contact point and hands the
 * impulse to the Damage methods, which read that stored point. Damage to meshes and wheels is the
 * difference between the two copies, while lights and parts keep their own. The mesh copies are
 * read under copyLock and the wheel copies under wheelLock.
 */
#include "vehicle/VHX_Damage.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/DetachablePart.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/WorkerPool.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/TextMesh.h"
#include "vehicle/VHX_DamageCollisionListener.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::Vector3;

namespace {

// The mesh under `object` (itself included) with the most vertices; null when there is none.
render::MeshFilter* LargestMesh(engine::GameObject& object) {
    render::MeshFilter* largest = nullptr;
    for (render::MeshFilter* f : object.GetComponentsInChildren<render::MeshFilter>(true)) {
        const render::Mesh* m = f->mesh();
        // Filters without a mesh are skipped, so `largest` can be dereferenced here. The strict
        // comparison keeps the first of several equally large meshes.
        if (m && (!largest || m->vertexCount() > largest->mesh()->vertexCount())) largest = f;
    }
    return largest;
}

// World centre of the stored bounds of every mesh under `object`; its position without meshes.
Vector3 BoundsCenter(engine::GameObject& object) {
    bool any = false;
    physics::Bounds box;
    for (render::MeshFilter* f : object.GetComponentsInChildren<render::MeshFilter>(true)) {
        const render::Mesh* m = f->mesh();
        if (!m) continue;
        const Vector3 c = f->transform().TransformPoint(m->bounds().center);
        // The first centre starts a box of zero size, so the default box adds nothing to the
        // result. Only the centres of the mesh bounds are added, not their corners: centres at x =
        // 1 and x = 3 give 2, however large either mesh is.
        if (!any) box = {c, {}};
        box.Encapsulate(c);
        any = true;
    }
    return any ? box.center : object.transform().position();
}

// A copy of an object's subtree with its names, local poses and meshes, made without a parent.
engine::GameObject& CopyModel(engine::GameObject& source, engine::Transform* parent) {
    engine::GameObject& copy = engine::GameObject::Create(source.name(), parent);
    copy.SetLayer(source.layer());
    copy.transform().SetLocalPosition(source.transform().localPosition());
    copy.transform().SetLocalRotation(source.transform().localRotation());
    copy.transform().SetLocalScale(source.transform().localScale());
    // The mesh is duplicated rather than shared, so later deformation of the car's own mesh does
    // not reach the copy. The mesh filter is the one component carried over.
    if (render::MeshFilter* f = source.GetComponent<render::MeshFilter>())
        if (const render::Mesh* m = f->mesh()) copy.AddComponent<render::MeshFilter>(std::make_shared<const render::Mesh>(*m));
    for (engine::Transform* child : source.transform().children()) CopyModel(child->gameObject(), &copy.transform());
    return copy;
}

// Position of `wheel` in `list`, or -1. Needed because `wheels` may be ordered differently from
// the car's wheel list, which indexes the wheel copies.
int IndexOf(const std::vector<carkit::WheelCollider*>& list, const carkit::WheelCollider* wheel) {
    auto it = std::find(list.begin(), list.end(), wheel);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

// ---- set-up

void VHX_Damage::StartStep() {
    _shared->repairNow = false;
    _shared->repaired = true;
    _shared->deformingNow = false;
    _shared->deformed = false;
    // A name that was already set is kept. Without a car the name stays empty.
    if (saveName.empty())
        if (const carkit::CarController* car = carController()) saveName = car->gameObject().name();
    Initialize();
}

// Returns the flags to the idle state StartStep sets. The mesh and wheel copies are left as they
// are.
void VHX_Damage::ResetFlags() {
    _shared->repairNow = false;
    _shared->repaired = true;
    _shared->deformingNow = false;
    _shared->deformed = false;
}

// Initialize returns early without a car and leaves `_initialized` false, so both conditions are
// tested. The Damage methods call this before they touch the car or the copies.
bool VHX_Damage::Ready() const { return _initialized && carController(); }

// Runs its work once. Without a car controller it leaves `_initialized` false, so a later call can
// try again. With automaticInstallation off, the four lists are used as they were filled
// beforehand.
void VHX_Damage::Initialize() {
    if (_initialized) return;
    carkit::CarController* car = carController();
    if (!car) return;
    if (automaticInstallation) {
        engine::GameObject& root = car->gameObject();
        const std::vector<carkit::WheelCollider*> carWheels = car->AllWheels();
        meshFilters.clear();
        for (render::MeshFilter* filter : root.GetComponentsInChildren<render::MeshFilter>(processInactiveGameobjects)) {
            render::Mesh* mesh = filter->mesh();
            if (!mesh) continue;
            // Deforming needs the vertices on the CPU. An unreadable mesh is reported and left
            // out, and the search goes on with the next one.
            if (!mesh->isReadable) {
                engine::Log::Error("Not deformable mesh detected. Mesh of the " + filter->gameObject().name() +
                                   " isReadable is false; Read/Write must be enabled in import settings for this "
                                   "model to use with damage component!");
                continue;
            }
            // Meshes under a wheel model are left out of the vertex damage, because DamageWheel
            // moves a wheel as a whole. Text meshes are left out as well.
            const bool onWheel = std::any_of(carWheels.begin(), carWheels.end(), [&](carkit::WheelCollider* w) {
                return w && w->wheelModel && filter->transform().IsChildOf(w->wheelModel->transform());
            });
            if (onWheel || filter->GetComponent<render::TextMesh>()) continue;
            meshFilters.emplace_back(filter);
        }
        parts.clear();
        for (auto* p : root.GetComponentsInChildren<carkit::DetachablePart>(processInactiveGameobjects)) parts.emplace_back(p);
        lights.clear();
        for (auto* l : root.GetComponentsInChildren<carkit::VehicleLight>(processInactiveGameobjects)) lights.emplace_back(l);
        wheels.clear();
        for (auto* w : root.GetComponentsInChildren<carkit::WheelCollider>(processInactiveGameobjects)) wheels.emplace_back(w);
    }
    // Empty entries must go before the copies are taken: mesh copy i belongs to meshFilters[i],
    // and removing an entry afterwards would shift the later ones onto the wrong data.
    CleanEmptyElements();
    CheckMeshData();
    CheckWheelData();
    _initialized = true;
}

void VHX_Damage::CleanEmptyElements() {
    auto clean = [](auto& list) { std::erase_if(list, [](const auto& ref) { return !ref; }); };
    clean(meshFilters);
    clean(lights);
    clean(parts);
    clean(wheels);
}

void VHX_Damage::CheckMeshData() {
    std::vector<OriginalMeshVerts> original, damaged;
    for (auto& ref : meshFilters) {
        // A filter without a mesh still gets an empty entry, which keeps the copies in step with
        // meshFilters.
        render::Mesh* mesh = ref ? ref->mesh() : nullptr;
        if (mesh) mesh->MarkDynamic();
        original.push_back({mesh ? mesh->vertices() : std::vector<Vector3>{}});
    }
    for (auto& ref : meshFilters) {
        render::Mesh* mesh = ref ? ref->mesh() : nullptr;
        damaged.push_back({mesh ? mesh->vertices() : std::vector<Vector3>{}});
    }
    // Counted before the move below, which leaves `original` empty.
    _meshCopies = original.size();
    const bool now = ChangeCopies(
        [original = std::move(original), damaged = std::move(damaged)](Shared& shared) mutable {
            shared.originalMeshData = std::move(original);
            shared.damagedMeshData = std::move(damaged);
            shared.TouchAll();
        },
        {});
    // `_shown` is taken over only when ChangeCopies reports true. Otherwise it keeps its earlier
    // value, so the meshes are not marked as showing copies that are not in place.
    if (!now) return;
    // The meshes show exactly these copies.
    std::lock_guard lock(_shared->copyLock);
    _shown = _shared->meshRevisions;
}

// Records the local poses in the order of the car's AllWheels, the order DamageWheel and
// DamageSummary rely on. The list is built before locking to keep the lock short. Without a car
// both copies become empty.
void VHX_Damage::CheckWheelData() {
    std::vector<OriginalWheelPos> data;
    if (const carkit::CarController* car = carController()) {
        for (carkit::WheelCollider* w : car->AllWheels())
            data.push_back({w->transform().localPosition(), w->transform().localRotation()});
    }
    std::lock_guard lock(_shared->wheelLock);
    _shared->originalWheelData = data;
    _shared->damagedWheelData = std::move(data);
}

// A car without a network view counts as local.
bool VHX_Damage::IsRemoteCopy() const {
    const net::NetworkView* view = gameObject().GetComponentInParent<net::NetworkView>();
    return view && !view->IsMine();
}

// ---- collisions

void VHX_Damage::OnCollision(const engine::Collision& collision) {
    if (!enabled()) return;
    const engine::GameObject* other = collision.gameObject.Get();
    if (!other || !damageFilter.Contains(other->layer())) return;
    // An impulse of 7500 becomes 1, so 15000 gives 2 and 90000 gives 12, which is capped at 10. A
    // value that is not finite or lies below minimumCollisionImpulse becomes 0, which skips the
    // damage but still reaches the detector below.
    float impulse = collision.impulse.magnitude() / 7500.0f;
    if (!std::isfinite(impulse)) impulse = 0.0f;
    if (impulse < minimumCollisionImpulse) impulse = 0.0f;
    if (impulse > 10.0f) impulse = 10.0f;
    if (impulse > 0.0f && !collision.contacts.empty()) {
        // A damaging hit cancels a requested repair and marks the car as deforming before the
        // Damage methods run.
        _shared->repairNow = false;
        _shared->repaired = false;
        _shared->deformingNow = true;
        _shared->deformed = false;
        // Only the first contact is used. It must be stored before the calls below, since they
        // take the impulse alone and read the point from here.
        contactPoint = collision.contacts.front();
        ++_revision;
        const carkit::CarController* car = carController();
        if (meshDeformation && !meshFilters.empty()) DamageMesh(impulse);
        if (wheelDamage && car && !car->AllWheels().empty()) DamageWheel(impulse);
        if (partDamage && !parts.empty()) DamagePart(impulse);
        if (lightDamage && !lights.empty()) {
            // The lights part with at least one lamp (the first one found is enough to know).
            const carkit::VehicleLights* lightsPart = car ? car->lights() : nullptr;
            if (lightsPart && lightsPart->gameObject().GetComponentInChildren<carkit::VehicleLight>(true)) DamageLight(impulse);
        }
    }
    // Looked up again while there is none, so a detector added later is found.
    if (!_detector) _detector = gameObject().GetComponentInParent<VHX_DamageCollisionListener>();
    // The detector also hears of hits too weak to damage anything, as long as they passed the
    // layer filter.
    if (_detector) _detector->OnCollision(collision);
}

void VHX_Damage::DamageWheel(float impulse) {
    if (!Ready()) return;
    carkit::CarController* car = carController();
    {
        std::unique_lock lock(_shared->wheelLock);
        if (_shared->originalWheelData.empty()) {
            // CheckWheelData takes wheelLock itself, so it has to be released first.
            lock.unlock();
            CheckWheelData();
        }
    }
    const engine::Transform& root = car->transform();
    const Vector3 point = contactPoint.point;
    // Points from the car root to the contact. The push is subtracted along it, so a wheel moves
    // inwards, away from the side that was hit.
    const Vector3 direction = (point - root.position()).normalized();
    const float r2 = wheelDamageRadius * wheelDamageRadius;
    // The copies follow the car's wheel list; each wheel of `wheels` is found in it.
    const std::vector<carkit::WheelCollider*> carWheels = car->AllWheels();
    std::vector<carkit::WheelCollider*> detach;
    {
        std::lock_guard lock(_shared->wheelLock);
        for (const auto& ref : wheels) {
            carkit::WheelCollider* wheel = ref.Get();
            if (!wheel || !wheel->gameObject().activeInHierarchy()) continue;
            const int index = IndexOf(carWheels, wheel);
            if (index < 0 || static_cast<std::size_t>(index) >= _shared->damagedWheelData.size() ||
                static_cast<std::size_t>(index) >= _shared->originalWheelData.size())
                continue;
            const float d2 = (wheel->bounds().ClosestPoint(point) - point).sqrMagnitude();
            // Written as a negated comparison so that a NaN distance is skipped too. With a radius
            // of 0 nothing passes, so the division below never sees a zero divisor.
            if (!(d2 < r2)) continue;
            const float ratio = std::min(1.0f, d2 / r2);
            // Falls from full strength at the contact towards half at the edge of the radius. With
            // multiplier 1 and impulse 6 the base is 0.2; at half the radius the ratio is 0.25,
            // which gives 0.2 * 0.875 = 0.175.
            const float push = wheelDamageMultiplier * impulse / 30.0f * (1.0f - 0.5f * ratio);
            OriginalWheelPos& damaged = _shared->damagedWheelData[static_cast<std::size_t>(index)];
            const Vector3 world = root.TransformPoint(damaged.wheelPosition) - direction * push;
            const Vector3 moved = root.InverseTransformPoint(world);
            // Measured from the original position, not the last one, so hits add up. With
            // maximumDamage 0.5, an offset of 0.4 keeps the wheel on, and another 0.2 the same way
            // makes 0.6 and detaches it. A maximumDamage of 0 or less turns detachment off.
            const Vector3 offset = moved - _shared->originalWheelData[static_cast<std::size_t>(index)].wheelPosition;
            if (maximumDamage > 0.0f && offset.sqrMagnitude() > maximumDamage * maximumDamage && wheelDetachment &&
                wheel->gameObject().activeInHierarchy())
                detach.push_back(wheel);
            damaged.wheelPosition = moved;
        }
    }
    // Detaching makes objects: never under the lock.
    for (carkit::WheelCollider* wheel : detach) DetachWheel(*wheel);
}

void VHX_Damage::DetachWheel(carkit::WheelCollider& wheel) {
    if (!Ready() || !wheel.enabled()) return;
    // The wheel collider is the wheel component here: switching it off also ends further
    // detachments of the same wheel until a repair.
    wheel.SetEnabled(false);
    engine::GameObject* model = wheel.wheelModel.Get();
    if (!model) return;
    engine::GameObject& loose = CopyModel(*model, nullptr);
    loose.SetName(model->name() + " (Loose)");
    // CopyModel carried over the local pose, which would be read as a world pose now that there is
    // no parent. The world pose is therefore set from the model.
    loose.transform().SetPositionAndRotation(model->transform().position(), model->transform().rotation());
    loose.SetActive(true);
    // A wheel mass below 1 is raised to 1, so the body does not get a zero or negative mass.
    loose.AddComponent<physics::Rigidbody>(std::max(wheel.mass, 1.0f));
    engine::GameObject& holder = engine::GameObject::Create("Mesh Collider", nullptr);
    holder.transform().SetParent(&loose.transform(), false);
    // Must follow the placing of `loose`, because BoundsCenter works in world space from the
    // current poses.
    holder.transform().SetPosition(BoundsCenter(loose));
    // The physics layer's mesh shapes are static only: the largest mesh's box stands for its hull.
    if (render::MeshFilter* largest = LargestMesh(loose))
        holder.AddComponent<physics::BoxCollider>(Vector3{}, largest->mesh()->bounds().size());
    // The car no longer shows the wheel that just came off.
    model->SetActive(false);
    _looseWheels.emplace_back(&loose);
}

void VHX_Damage::DamagePart(float impulse) {
    if (!Ready()) return;
    const Vector3 point = contactPoint.point;
    const float r2 = partDamageRadius * partDamageRadius;
    for (const auto& ref : parts) {
        carkit::DetachablePart* part = ref.Get();
        if (!part || !part->gameObject().activeInHierarchy()) continue;
        // The first collider alone stands for the part's shape.
        const physics::Collider* first = part->colliders && !part->colliders->empty() ? part->colliders->front().Get() : nullptr;
        if (first) {
            const float d2 = first->bounds().SqrDistance(point);
            // Same falloff as for wheels, but a hit exactly on the radius counts. With multiplier
            // 1 and impulse 4, a part at half the radius gets 3.5 and one at the edge gets 2. The
            // part itself keeps the resulting damage.
            if (d2 <= r2) part->OnCollision(partDamageMultiplier * impulse * (1.0f - 0.5f * std::min(1.0f, d2 / r2)));
        } else {
            // No (or an empty) collider array: the part's position alone, bare impulse.
            const float d2 = (point - part->transform().position()).sqrMagnitude();
            if (d2 < r2) part->OnCollision(impulse);
        }
    }
}

void VHX_Damage::DamageLight(float impulse) {
    if (!Ready()) return;
    const Vector3 point = contactPoint.point;
    const float r2 = lightDamageRadius * lightDamageRadius;
    for (const auto& ref : lights) {
        carkit::VehicleLight* light = ref.Get();
        if (!light || !light->gameObject().activeInHierarchy()) continue;
        // Measured to the light's position, not to any bounds. The loss is kept by the light, and
        // DamageSummary reads it back as a strength below the maximum.
        const float d2 = (point - light->transform().position()).sqrMagnitude();
        if (d2 < r2) light->OnCollision(lightDamageMultiplier * impulse * (1.0f - 0.5f * std::min(1.0f, d2 / r2)));
    }
}

// ---- nearest vertex

Vector3 VHX_Damage::NearestVertexWithOctree(int meshIndex, Vector3 point, render::MeshFilter* meshFilter) {
    {
        // The lock is held through the whole search, since the octrees are shared state. It is
        // released before the warning is logged.
        std::lock_guard lock(_shared->copyLock);
        const auto& octrees = _shared->octrees;
        if (meshIndex >= 0 && static_cast<std::size_t>(meshIndex) < octrees.size() && octrees[static_cast<std::size_t>(meshIndex)])
            return octrees[static_cast<std::size_t>(meshIndex)]->FindNearestVertex(point, meshFilter);
    }
    engine::Log::Warning("Invalid Octree or mesh index.");
    return {};
}

namespace {
// Linear search by squared distance, in the mesh's local space. The first of equally near vertices
// wins, a NaN vertex is passed over, and an empty list gives the zero vector.
Vector3 Scan(const std::vector<Vector3>& vertices, Vector3 local) {
    Vector3 best{};
    float bestD2 = std::numeric_limits<float>::infinity();
    for (const Vector3& v : vertices) {
        const float d2 = (v - local).sqrMagnitude();
        if (d2 < bestD2) {
            bestD2 = d2;
            best = v;
        }
    }
    return best;
}
} // namespace

// Takes a world point but returns a vertex in the local space of `trans`. It scans the vertices in
// place, without the copy NearestVertex makes.
Vector3 VHX_Damage::NearestVertexRaw(engine::Transform& trans, render::MeshFilter& mf, Vector3 point) {
    const render::Mesh* mesh = mf.mesh();
    return mesh ? Scan(mesh->vertexView(), trans.InverseTransformPoint(point)) : Vector3{};
}

// False as long as no task has been attached.
bool VHX_Damage::NearestVertexResult::isDone() const { return _task && _task->isDone(); }

std::shared_ptr<const VHX_Damage::NearestVertexResult> VHX_Damage::NearestVertex(engine::Transform& trans, render::MeshFilter& mf,
                                                                                 Vector3 point) {
    auto out = std::make_shared<NearestVertexResult>();
    const render::Mesh* mesh = mf.mesh();
    // The vertices are copied and the point converted on the calling thread, so the worker touches
    // neither the mesh nor the transform.
    auto vertices = std::make_shared<const std::vector<Vector3>>(mesh ? mesh->vertices() : std::vector<Vector3>{});
    const Vector3 local = trans.InverseTransformPoint(point);
    // The task holds the vertices and the result slot, not `out`, so it can finish after the
    // caller has dropped the returned object. Callers should wait for isDone before reading the
    // result.
    out->_task = Pool().Run([vertices, local, result = out->_result] { *result = Scan(*vertices, local); },
                            Cancellation().Token());
    return out;
}

// ---- what the player sees

VHX_Damage::Summary VHX_Damage::DamageSummary() const {
    Summary s;
    float max2 = 0.0f;
    {
        std::lock_guard lock(_shared->copyLock);
        // Stops at the shorter list, both here and for the vertices, so copies of different length
        // are compared only where they overlap.
        for (std::size_t m = 0; m < _shared->damagedMeshData.size() && m < _shared->originalMeshData.size(); ++m) {
            const auto& d = _shared->damagedMeshData[m].meshVerts;
            const auto& o = _shared->originalMeshData[m].meshVerts;
            for (std::size_t i = 0; i < d.size() && i < o.size(); ++i) {
                const float d2 = (d[i] - o[i]).sqrMagnitude();
                if (d2 > 0.0f) ++s.vertices;
                max2 = std::max(max2, d2);
            }
        }
    }
    // Squares are compared in the loop and the root is taken once: a largest offset of (3, 4, 0)
    // gives 25 and so 5. copyLock is already released here, so the two locks are not held
    // together.
    s.maxDisplacement = std::sqrt(max2);
    std::lock_guard lock(_shared->wheelLock);
    const carkit::CarController* car = carController();
    const std::vector<carkit::WheelCollider*> carWheels = car ? car->AllWheels() : std::vector<carkit::WheelCollider*>{};
    for (std::size_t w = 0; w < carWheels.size(); ++w) {
        const bool moved = w < _shared->damagedWheelData.size() && w < _shared->originalWheelData.size() &&
                           !(_shared->damagedWheelData[w].wheelPosition == _shared->originalWheelData[w].wheelPosition);
        // A detached wheel is disabled, so it counts even if its position is unchanged. A wheel
        // both moved and disabled counts once.
        if (moved || !carWheels[w]->enabled()) ++s.wheels;
    }
    for (const auto& l : lights)
        if (l && l->strength() < l->maxStrength) ++s.lights;
    for (const auto& p : parts)
        if (p && p->damaged()) ++s.parts;
    return s;
}

// This getter and the next three return a copy made under the lock. A reference would let the
// caller read the data after the lock is gone.
std::vector<VHX_Damage::OriginalMeshVerts> VHX_Damage::originalMeshData() const {
    std::lock_guard lock(_shared->copyLock);
    return _shared->originalMeshData;
}
std::vector<VHX_Damage::OriginalMeshVerts> VHX_Damage::damagedMeshData() const {
    std::lock_guard lock(_shared->copyLock);
    return _shared->damagedMeshData;
}
std::vector<VHX_Damage::OriginalWheelPos> VHX_Damage::originalWheelData() const {
    std::lock_guard lock(_shared->wheelLock);
    return _shared->originalWheelData;
}
std::vector<VHX_Damage::OriginalWheelPos> VHX_Damage::damagedWheelData() const {
    std::lock_guard lock(_shared->wheelLock);
    return _shared->damagedWheelData;
}
