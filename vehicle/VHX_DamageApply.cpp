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

engine::WorkerPool::Strand& VHX_Damage::Strand() {
    engine::WorkerPool& pool = Pool();
    // A strand stays on its pool while it has work; an idle one follows a newly set pool.
    if (!_strand || (_strandPool.get() != &pool && _strand->Idle())) {
        _strandPool = workerPool;
        _strand = _strandPool->MakeStrand();
    }
    return *_strand;
}

bool VHX_Damage::ChangeCopies(std::function<void(Shared&)> change, engine::CancellationToken token) {
    if (!workerBusy()) {
        std::lock_guard lock(_shared->copyLock);
        change(*_shared);
        return true;
    }
    (void)PostWork(
        [shared = _shared, change = std::move(change)] {
            std::lock_guard lock(shared->copyLock);
            change(*shared);
        },
        std::move(token));
    return false;
}

std::shared_ptr<engine::WorkerTask> VHX_Damage::PostWork(std::function<void()> job, engine::CancellationToken token) {
    if (_recordedDents.empty()) return Strand().Post(std::move(job), std::move(token));
    // The dents recorded since the last hand-over go first, in the same job: one wake-up of the
    // workers a frame.
    auto dents = std::make_shared<const std::vector<DentRequest>>(std::move(_recordedDents));
    _recordedDents.clear();
    return Strand().Post(
        [shared = _shared, dents, dentToken = Cancellation().Token(), job = std::move(job)] {
            for (const DentRequest& dent : *dents) MakeDent(*shared, dent, dentToken);
            if (job) job();
        },
        std::move(token));
}

void VHX_Damage::HandOverDents() {
    if (!_recordedDents.empty()) (void)PostWork(nullptr, Cancellation().Token());
}

void VHX_Damage::OnFrame() {
    const bool threaded = Threaded();
    // One apply or repair at a time: what is pending waits until the running one has finished.
    // The main-thread forms read the copies at once: they wait for what the workers still have.
    if (!_applier.IsRunning() && (threaded || !workerBusy())) {
        if (!_shared->repaired && _shared->repairNow) threaded ? CheckRepair() : CheckRepairRaw();
        if (!_shared->deformed && _shared->deformingNow) threaded ? CheckDamage() : CheckDamageRaw();
    }
    HandOverDents();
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
        std::lock_guard lock(_shared->wheelLock);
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
    if (!Ready() || _shared->deformed || !_shared->deformingNow || _applier.IsRunning() || workerBusy()) return;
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
    _applier = StartRoutine(ApplierRoutine(false));
}

// What one mesh gets from an apply or repair: the main thread says what it shows and asks for,
// the worker fills in the vertices (and normals and bounds where asked) on the strand.
struct VHX_Damage::MeshOutput {
    std::size_t mesh = 0;
    engine::Ref<render::MeshFilter> filter;
    std::uint64_t shown = 0;         // revision the mesh shows: an apply leaves it when unchanged
    std::size_t vertexCount = 0;     // the mesh's, when the apply started
    std::shared_ptr<const std::vector<std::uint32_t>> triangles;  // normals wanted: from these
    bool bounds = false;             // bounds wanted
    // Filled by the worker.
    bool changed = false;
    std::uint64_t revision = 0;
    std::vector<Vector3> vertices, normals;
    bool anyBounds = false;
    Vector3 boundsMin, boundsMax;
};

struct VHX_Damage::Outputs {
    std::vector<MeshOutput> meshes;
    bool incomplete = false;  // a repair's completion test failed
};

std::shared_ptr<VHX_Damage::Outputs> VHX_Damage::PrepareOutputs() {
    auto out = std::make_shared<Outputs>();
    out->meshes.reserve(meshFilters.size());
    for (std::size_t m = 0; m < meshFilters.size(); ++m) {
        render::MeshFilter* filter = meshFilters[m].Get();
        const render::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        MeshOutput& o = out->meshes.emplace_back();
        o.mesh = m;
        o.filter = meshFilters[m];
        o.shown = m < _shown.size() ? _shown[m] : 0;
        o.vertexCount = mesh->vertexCount();
        if (recalculateNormals) o.triangles = mesh->sharedTriangles();
        o.bounds = recalculateBounds;
        o.vertices = TakeSpare(m);
        if (m < _spareNormals.size()) o.normals = std::move(_spareNormals[m]);
    }
    return out;
}

void VHX_Damage::FillOutputs(Shared& shared, Outputs& out, bool repair, const engine::CancellationToken& token) {
    if (repair) {
        // A repair makes the damaged copies the undamaged ones first, after every dent handed over
        // before it, so a hit that lands while it runs dents them again and is applied after it.
        std::lock_guard lock(shared.copyLock);
        shared.damagedMeshData = shared.originalMeshData;
        shared.TouchAll();
    }
    for (MeshOutput& o : out.meshes) {
        {
            std::lock_guard lock(shared.copyLock);
            const std::vector<OriginalMeshVerts>& copies = repair ? shared.originalMeshData : shared.damagedMeshData;
            if (o.mesh >= copies.size()) continue;
            o.revision = shared.RevisionOf(o.mesh);
            if (!repair && o.revision == o.shown) continue;
            const std::vector<Vector3>& source = copies[o.mesh].meshVerts;
            o.vertices.clear();
            o.vertices.reserve(source.size());
            for (std::size_t i = 0; i < source.size(); i += kCancelCheckEvery) {
                // An apply's copy stops once the component has gone; a repair's runs to its end.
                if (!repair && token.IsCancellationRequested()) return;
                const std::size_t n = std::min(kCancelCheckEvery, source.size() - i);
                o.vertices.insert(o.vertices.end(), source.begin() + static_cast<std::ptrdiff_t>(i),
                                  source.begin() + static_cast<std::ptrdiff_t>(i + n));
            }
            if (repair)
                for (std::size_t i = 0; i < source.size(); ++i)
                    if ((o.vertices[i] - source[i]).sqrMagnitude() >= kIncomplete2) out.incomplete = true;
            o.changed = true;
        }
        // Normals and bounds off the main thread; a mesh that changed its vertex count meanwhile
        // is fitted and recalculated on the main thread instead.
        if (o.vertices.size() != o.vertexCount) continue;
        if (o.triangles) render::Mesh::ComputeNormals(o.vertices, *o.triangles, o.normals);
        if (o.bounds) o.anyBounds = render::Mesh::ComputeBounds(o.vertices, o.boundsMin, o.boundsMax);
    }
}

void VHX_Damage::WriteOutput(MeshOutput& o) {
    render::MeshFilter* filter = o.filter.Get();
    render::Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) return;
    if (o.vertices.size() != mesh->vertexCount()) {
        WriteFilled(o.mesh, *filter, std::move(o.vertices));
        Shown(o.mesh, o.revision);
        return;
    }
    // Handing over the arrays swaps them: nothing is copied, allocated or freed here.
    if (o.mesh >= _spare.size()) _spare.resize(o.mesh + 1);
    if (o.mesh >= _spareNormals.size()) _spareNormals.resize(o.mesh + 1);
    _spare[o.mesh] = mesh->ReplaceVertices(std::move(o.vertices));
    if (recalculateNormals) {
        if (o.triangles && o.triangles == mesh->sharedTriangles())
            _spareNormals[o.mesh] = mesh->ReplaceNormals(std::move(o.normals));
        else
            mesh->RecalculateNormals();
    }
    if (recalculateBounds) {
        if (o.bounds)
            mesh->SetComputedBounds(o.anyBounds, o.boundsMin, o.boundsMax);
        else
            mesh->RecalculateBounds();
    }
    Shown(o.mesh, o.revision);
}

bool VHX_Damage::WriteNextOutput(Outputs& out, std::size_t& next) {
    auto skip = [&] {
        // An unchanged mesh's arrays go back to its spares, for its next write.
        for (; next < out.meshes.size() && !out.meshes[next].changed; ++next) {
            MeshOutput& o = out.meshes[next];
            if (o.mesh >= _spare.size()) _spare.resize(o.mesh + 1);
            if (o.mesh >= _spareNormals.size()) _spareNormals.resize(o.mesh + 1);
            if (_spare[o.mesh].capacity() < o.vertices.capacity()) _spare[o.mesh] = std::move(o.vertices);
            if (_spareNormals[o.mesh].capacity() < o.normals.capacity()) _spareNormals[o.mesh] = std::move(o.normals);
        }
    };
    skip();
    if (next < out.meshes.size()) WriteOutput(out.meshes[next++]);
    skip();
    return next < out.meshes.size();
}

// An apply (or a repair): one job on the strand copies every changed mesh (every mesh from its
// undamaged copy) behind the dents handed over so far; the routine then writes them one a frame,
// in mesh order, and the wheels after the last.
engine::Routine VHX_Damage::ApplierRoutine(bool repair) {
    if (repair) {
        _shared->repairNow = false;
        _shared->repaired = true;
        ++_revision;
        ResetWheelCopies(*_shared);
    } else {
        _shared->deformingNow = false;
        _shared->deformed = true;
    }
    const engine::CancellationToken token = Cancellation().Token();
    const std::shared_ptr<Outputs> out = PrepareOutputs();
    // Once started, a repair's job runs to its end; only one cancelled before it starts is skipped.
    const auto task = PostWork(
        [shared = _shared, out, repair, token] { FillOutputs(*shared, *out, repair, repair ? engine::CancellationToken{} : token); },
        token);
    co_await engine::WaitFor(task);
    if (token.IsCancellationRequested() || !task->ran()) co_return;
    std::size_t next = 0;
    while (WriteNextOutput(*out, next)) {
        co_await engine::NextFrame();
        if (token.IsCancellationRequested()) co_return;
    }
    PlaceWheels(repair);
    if (!repair) co_return;
    RepairPartsAndLights();
    if (out->incomplete) _shared->repaired = false;
}

// ---- repair

void VHX_Damage::ResetCopies(Shared& shared) {
    ++_revision;
    {
        std::lock_guard lock(shared.copyLock);
        shared.damagedMeshData = shared.originalMeshData;
        shared.TouchAll();
    }
    ResetWheelCopies(shared);
}

void VHX_Damage::ResetWheelCopies(Shared& shared) {
    std::lock_guard lock(shared.wheelLock);
    shared.damagedWheelData = shared.originalWheelData;
}

void VHX_Damage::CheckRepairRaw() {
    if (!Ready() || _shared->repaired || !_shared->repairNow || _applier.IsRunning() || workerBusy()) return;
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
    _applier = StartRoutine(ApplierRoutine(true));
}
