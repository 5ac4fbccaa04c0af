// The damage component's appliers: the per-frame dispatch, apply and repair on the main thread or
// with the per-mesh vertex copies on worker tasks, and cancellation.
#include "vehicle/VHX_Damage.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/DetachablePart.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WorkerPool.h"
#include "platform/render/MeshFilter.h"

#include <algorithm>

using engine::Vector3;

namespace {
constexpr float kIncomplete2 = VHX_Damage::minimumVertDistanceForDamagedMesh * VHX_Damage::minimumVertDistanceForDamagedMesh;
constexpr std::size_t kCancelCheckEvery = 1024;  // vertices between looks at the token
} // namespace

engine::CancellationSource& VHX_Damage::Cancellation() {
    if (!cancellationTokenSource) cancellationTokenSource.emplace();
    return *cancellationTokenSource;
}

engine::WorkerPool& VHX_Damage::Pool() {
    if (!workerPool) workerPool = engine::WorkerPool::Shared();
    return *workerPool;
}

void VHX_Damage::OnDestroyed() { Cancellation().Cancel(); }

bool VHX_Damage::Threaded() const {
    const carkit::VehicleSceneManager* manager = sceneManager();
    return manager && manager->mutlithreadingSupported;
}

void VHX_Damage::OnFrame() {
    const bool threaded = Threaded();
    // One apply or repair at a time: what is pending waits until the running one has finished.
    if (_applier.IsRunning()) return;
    if (!_shared->repaired && _shared->repairNow) threaded ? CheckRepair() : CheckRepairRaw();
    if (!_shared->deformed && _shared->deformingNow) threaded ? CheckDamage() : CheckDamageRaw();
}

void VHX_Damage::WriteMesh(render::MeshFilter& filter, std::vector<Vector3> vertices) const {
    render::Mesh* mesh = filter.mesh();
    if (!mesh) return;
    mesh->SetVertices(std::move(vertices));
    if (recalculateNormals) mesh->RecalculateNormals();
    if (recalculateBounds) mesh->RecalculateBounds();
}

void VHX_Damage::PlaceWheels(bool repair) {
    const carkit::CarController* car = carController();
    if (!car) return;
    const std::vector<carkit::WheelCollider*> carWheels = car->AllWheels();
    std::vector<OriginalWheelPos> positions;
    {
        std::lock_guard lock(_shared->copyLock);
        positions = _shared->damagedWheelData;
    }
    for (std::size_t i = 0; i < carWheels.size() && i < positions.size(); ++i) {
        carkit::WheelCollider* wheel = carWheels[i];
        wheel->transform().SetLocalPosition(positions[i].wheelPosition);
        if (!repair) continue;
        wheel->transform().SetLocalRotation(engine::Quaternion::identity());
        if (!wheel->enabled()) wheel->SetEnabled(true);
        if (wheel->wheelModel && !wheel->wheelModel->activeSelf()) wheel->wheelModel->SetActive(true);
        wheel->Inflate();
    }
}

void VHX_Damage::RepairPartsAndLights() {
    for (const auto& part : parts)
        if (part) part->OnRepair();
    if (const carkit::CarController* car = carController())
        if (const carkit::VehicleLights* lightsPart = car->lights())
            for (carkit::VehicleLight* light : lightsPart->lights()) light->OnRepair();
}

// ---- apply

void VHX_Damage::CheckDamageRaw() {
    if (!Ready() || _shared->deformed || !_shared->deformingNow || _applier.IsRunning()) return;
    _shared->deformingNow = false;
    _shared->deformed = true;
    bool complete = true;
    if (!WriteMeshesFrom(false, complete)) return;
    PlaceWheels(false);
    _shared->deformingNow = false;
    _shared->deformed = true;
}

bool VHX_Damage::WriteMeshesFrom(bool original, bool& complete) {
    const engine::CancellationSource& cancel = Cancellation();
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        render::MeshFilter* filter = meshFilters[m].Get();
        render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        std::vector<Vector3> vertices = mesh->vertices();
        {
            std::lock_guard lock(_shared->copyLock);
            const std::vector<OriginalMeshVerts>& copies = original ? _shared->originalMeshData : _shared->damagedMeshData;
            if (m >= copies.size()) continue;
            // An apply ends at once when the component goes; a repair finishes.
            if (!original && cancel.IsCancellationRequested()) return false;
            const std::vector<Vector3>& source = copies[m].meshVerts;
            const std::size_t n = std::min(vertices.size(), source.size());
            for (std::size_t i = 0; i < n; ++i) {
                vertices[i] = source[i];
                if (original && (vertices[i] - source[i]).sqrMagnitude() >= kIncomplete2) complete = false;
            }
        }
        WriteMesh(*filter, std::move(vertices));
    }
    return true;
}

void VHX_Damage::CheckDamage() {
    if (!Ready() || _shared->deformed || !_shared->deformingNow || _applier.IsRunning()) return;
    _applier = StartRoutine(DamageRoutine());
}

engine::Routine VHX_Damage::DamageRoutine() {
    _shared->deformingNow = false;
    _shared->deformed = true;
    const std::shared_ptr<Shared> shared = _shared;
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        const engine::Ref<render::MeshFilter> filter = meshFilters[m];
        render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        auto buffer = std::make_shared<std::vector<Vector3>>(mesh->vertices());
        const engine::CancellationToken token = Cancellation().Token();
        // The task sees only what it co-owns: the copies' block and its own fresh array.
        auto task = Pool().Run(
            [shared, buffer, m, token] {
                std::lock_guard lock(shared->copyLock);
                if (m >= shared->damagedMeshData.size()) return;
                const std::vector<Vector3>& damaged = shared->damagedMeshData[m].meshVerts;
                const std::size_t n = std::min(buffer->size(), damaged.size());
                for (std::size_t i = 0; i < n; i += kCancelCheckEvery) {
                    if (token.IsCancellationRequested()) return;
                    std::copy_n(damaged.begin() + i, std::min(kCancelCheckEvery, n - i), buffer->begin() + i);
                }
            },
            token);
        co_await engine::WaitFor(task);
        if (token.IsCancellationRequested() || !task->ran()) co_return;
        if (filter) WriteMesh(*filter.Get(), std::move(*buffer));
    }
    PlaceWheels(false);
}

// ---- repair

void VHX_Damage::ResetCopies(Shared& shared) {
    ++_revision;
    // A repair makes the damaged copies the undamaged ones at its start, so a hit that lands while
    // it runs dents them again and is applied after it.
    std::lock_guard lock(shared.copyLock);
    shared.damagedMeshData = shared.originalMeshData;
    shared.damagedWheelData = shared.originalWheelData;
}

void VHX_Damage::CheckRepairRaw() {
    if (!Ready() || _shared->repaired || !_shared->repairNow || _applier.IsRunning()) return;
    _shared->repairNow = false;
    _shared->repaired = true;
    ResetCopies(*_shared);
    bool complete = true;
    (void)WriteMeshesFrom(true, complete);
    PlaceWheels(true);
    RepairPartsAndLights();
    if (!complete) _shared->repaired = false;
}

void VHX_Damage::CheckRepair() {
    if (!Ready() || _shared->repaired || !_shared->repairNow || _applier.IsRunning()) return;
    _applier = StartRoutine(RepairRoutine());
}

engine::Routine VHX_Damage::RepairRoutine() {
    _shared->repairNow = false;
    _shared->repaired = true;
    const std::shared_ptr<Shared> shared = _shared;
    ResetCopies(*shared);
    bool complete = true;
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        const engine::Ref<render::MeshFilter> filter = meshFilters[m];
        render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        auto buffer = std::make_shared<std::vector<Vector3>>(mesh->vertices());
        auto incomplete = std::make_shared<bool>(false);
        const engine::CancellationToken token = Cancellation().Token();
        // Once started, a repair copy runs to the end of its mesh.
        auto task = Pool().Run(
            [shared, buffer, incomplete, m] {
                std::lock_guard lock(shared->copyLock);
                if (m >= shared->originalMeshData.size()) return;
                const std::vector<Vector3>& original = shared->originalMeshData[m].meshVerts;
                const std::size_t n = std::min(buffer->size(), original.size());
                for (std::size_t i = 0; i < n; ++i) {
                    (*buffer)[i] = original[i];
                    if (((*buffer)[i] - original[i]).sqrMagnitude() >= kIncomplete2) *incomplete = true;
                }
            },
            token);
        co_await engine::WaitFor(task);
        if (token.IsCancellationRequested() || !task->ran()) co_return;
        if (*incomplete) complete = false;
        if (filter) WriteMesh(*filter.Get(), std::move(*buffer));
    }
    PlaceWheels(true);
    RepairPartsAndLights();
    if (!complete) _shared->repaired = false;
}
