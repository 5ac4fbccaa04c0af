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

void VHX_Damage::WriteFilled(std::size_t m, render::MeshFilter& filter, std::vector<Vector3> filled) {
    render::Mesh* mesh = filter.mesh();
    if (!mesh) return;
    if (filled.size() != mesh->vertexCount()) {
        // The mesh changed its vertex count since the copies were taken: only what both have.
        std::vector<Vector3> vertices = mesh->vertices();
        std::copy_n(filled.begin(), std::min(filled.size(), vertices.size()), vertices.begin());
        filled = std::move(vertices);
    }
    // The replaced array is kept for the next write of this mesh: no large allocation or release
    // on the main thread once the car has been written once.
    if (m >= _spare.size()) _spare.resize(m + 1);
    _spare[m] = mesh->ReplaceVertices(std::move(filled));
    if (recalculateNormals) mesh->RecalculateNormals();
    if (recalculateBounds) mesh->RecalculateBounds();
}

std::vector<Vector3> VHX_Damage::TakeSpare(std::size_t m) {
    std::vector<Vector3> spare;
    if (m < _spare.size()) spare = std::move(_spare[m]);
    spare.clear();
    return spare;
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
        std::vector<Vector3> vertices = TakeSpare(m);
        std::uint64_t revision = 0;
        {
            std::lock_guard lock(_shared->copyLock);
            const std::vector<OriginalMeshVerts>& copies = original ? _shared->originalMeshData : _shared->damagedMeshData;
            if (m >= copies.size()) continue;
            // After a repair's reset the damaged copy is the undamaged one: either way the mesh
            // will show what the damaged copy holds now.
            revision = _shared->RevisionOf(m);
            // An apply ends at once when the component goes; a repair finishes.
            if (!original && cancel.IsCancellationRequested()) return false;
            const std::vector<Vector3>& source = copies[m].meshVerts;
            vertices.assign(source.begin(), source.end());
            if (original)
                for (std::size_t i = 0; i < source.size(); ++i)
                    if ((vertices[i] - source[i]).sqrMagnitude() >= kIncomplete2) complete = false;
        }
        WriteFilled(m, *filter, std::move(vertices));
        Shown(m, revision);
    }
    return true;
}

void VHX_Damage::Shown(std::size_t mesh, std::uint64_t revision) {
    if (mesh >= _shown.size()) _shown.resize(mesh + 1, 0);
    _shown[mesh] = revision;
}

void VHX_Damage::CheckDamage() {
    if (!Ready() || _shared->deformed || !_shared->deformingNow || _applier.IsRunning()) return;
    _applier = StartRoutine(DamageRoutine());
}

engine::Routine VHX_Damage::DamageRoutine() {
    _shared->deformingNow = false;
    _shared->deformed = true;
    const std::shared_ptr<Shared> shared = _shared;
    const engine::CancellationToken token = Cancellation().Token();
    // One copy task per mesh that does not show its damaged copy yet, all handed over at once;
    // the routine then takes them up one mesh a frame, in mesh order.
    struct Pending {
        std::size_t mesh;
        engine::Ref<render::MeshFilter> filter;
        std::shared_ptr<std::vector<Vector3>> buffer;
        std::shared_ptr<std::uint64_t> revision;
    };
    std::vector<Pending> pending;
    std::vector<std::function<void()>> jobs;
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        const engine::Ref<render::MeshFilter> filter = meshFilters[m];
        if (!filter || !filter->mesh()) continue;
        {
            std::lock_guard lock(shared->copyLock);
            if (m < _shown.size() && _shown[m] == shared->RevisionOf(m)) continue;
        }
        // The task sees only what it co-owns: the copies' block and its own fresh array.
        Pending p{m, filter, std::make_shared<std::vector<Vector3>>(TakeSpare(m)), std::make_shared<std::uint64_t>(0)};
        jobs.push_back([shared, buffer = p.buffer, revision = p.revision, m, token] {
            std::lock_guard lock(shared->copyLock);
            if (m >= shared->damagedMeshData.size()) return;
            *revision = shared->RevisionOf(m);
            const std::vector<Vector3>& damaged = shared->damagedMeshData[m].meshVerts;
            buffer->reserve(damaged.size());
            for (std::size_t i = 0; i < damaged.size(); i += kCancelCheckEvery) {
                if (token.IsCancellationRequested()) return;
                const std::size_t n = std::min(kCancelCheckEvery, damaged.size() - i);
                buffer->insert(buffer->end(), damaged.begin() + i, damaged.begin() + i + n);
            }
        });
        pending.push_back(std::move(p));
    }
    const std::vector<std::shared_ptr<engine::WorkerTask>> tasks = Pool().RunBatch(std::move(jobs), token);
    for (std::size_t k = 0; k < pending.size(); ++k) {
        co_await engine::WaitFor(tasks[k]);
        if (token.IsCancellationRequested() || !tasks[k]->ran()) co_return;
        const Pending& p = pending[k];
        if (!p.filter) continue;
        WriteFilled(p.mesh, *p.filter.Get(), std::move(*p.buffer));
        Shown(p.mesh, *p.revision);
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
    shared.TouchAll();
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
    std::vector<std::uint64_t> resetRevisions;
    {
        std::lock_guard lock(shared->copyLock);
        resetRevisions = shared->meshRevisions;
    }
    bool complete = true;
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        const engine::Ref<render::MeshFilter> filter = meshFilters[m];
        render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        auto buffer = std::make_shared<std::vector<Vector3>>(TakeSpare(m));
        auto incomplete = std::make_shared<bool>(false);
        const engine::CancellationToken token = Cancellation().Token();
        // Once started, a repair copy runs to the end of its mesh.
        auto task = Pool().Run(
            [shared, buffer, incomplete, m] {
                std::lock_guard lock(shared->copyLock);
                if (m >= shared->originalMeshData.size()) return;
                const std::vector<Vector3>& original = shared->originalMeshData[m].meshVerts;
                buffer->assign(original.begin(), original.end());
                for (std::size_t i = 0; i < original.size(); ++i)
                    if (((*buffer)[i] - original[i]).sqrMagnitude() >= kIncomplete2) *incomplete = true;
            },
            token);
        co_await engine::WaitFor(task);
        if (token.IsCancellationRequested() || !task->ran()) co_return;
        if (*incomplete) complete = false;
        if (!filter) continue;
        WriteFilled(m, *filter.Get(), std::move(*buffer));
        Shown(m, m < resetRevisions.size() ? resetRevisions[m] : 0);
    }
    PlaceWheels(true);
    RepairPartsAndLights();
    if (!complete) _shared->repaired = false;
}
