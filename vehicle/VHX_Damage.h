#pragma once
#include "platform/carkit/DamageReceiver.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/WorkerPool.h"
#include "platform/json/Fields.h"
#include "platform/physics/LayerMask.h"
#include "vehicle/VHX_Octree.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace carkit {
class DetachablePart;
class VehicleLight;
class WheelCollider;
}
namespace engine {
class Transform;
}
namespace render {
class MeshFilter;
}
class VHX_DamageCollisionListener;

// The car's damage part: collisions dent its body meshes, push and knock off wheels, break lights
// and loosen parts; a repair puts it all back. A collision writes into the component's damaged
// copies; the next frame applies them to the meshes and wheels, on the main thread or with the
// per-mesh copies on worker tasks (the scene manager's multithreading flag).
//
// Threading: the copies, their locks and the state flags live in a block that worker tasks co-own,
// so a task never touches a destroyed component. With the multithreading flag set, a collision
// only records its dent (contact, impulse, the car's pose then) and a worker makes it; every job
// that reads or changes the mesh copies runs on the component's strand, in the order it was
// handed over, so the copies end as the main-thread form leaves them. At most one apply or repair
// runs at a time; a pending one waits for the next frame after it. Only the main thread writes the
// flags.
class VHX_Damage final : public carkit::DamageReceiver {
public:
    struct OriginalMeshVerts {
        std::vector<engine::Vector3> meshVerts;  // mesh-local metres
    };
    struct OriginalWheelPos {
        engine::Vector3 wheelPosition;            // local to the wheel's parent
        engine::Quaternion wheelRotation;
    };
    // The stored record: the four copies and the lights' broken states.
    struct DamageData {
        std::vector<OriginalMeshVerts> originalMeshData;
        std::vector<OriginalMeshVerts> damagedMeshData;
        std::vector<OriginalWheelPos> originalWheelData;
        std::vector<OriginalWheelPos> damagedWheelData;
        std::vector<bool> lightData;
        // A snapshot of the component's copies (taken under its lock) and its lights.
        void Initialize(const VHX_Damage& damageComponent);
    };

    // ---- scene data
    std::string saveName;  // prefix of the record's key; empty: the car root's name
    std::vector<engine::Ref<render::MeshFilter>> meshFilters;
    std::vector<engine::Ref<carkit::VehicleLight>> lights;
    std::vector<engine::Ref<carkit::DetachablePart>> parts;
    std::vector<engine::Ref<carkit::WheelCollider>> wheels;
    bool automaticInstallation = true;
    physics::LayerMask damageFilter = physics::LayerMask::Everything();
    float maximumDamage = 0.75f;             // m a vertex may move; wheel detachment distance; <= 0: no limit
    bool processInactiveGameobjects = false;
    bool meshDeformation = true;
    float deformationRadius = 0.75f;         // m
    float deformationMultiplier = 1.0f;
    static constexpr float minimumCollisionImpulse = 0.5f;             // scaled impulse
    static constexpr float minimumVertDistanceForDamagedMesh = 0.002f; // m
    bool recalculateNormals = false;
    bool recalculateBounds = false;
    bool wheelDamage = true;
    float wheelDamageRadius = 2.0f;          // m
    float wheelDamageMultiplier = 1.0f;
    bool wheelDetachment = true;
    bool lightDamage = true;
    float lightDamageRadius = 0.75f;         // m
    float lightDamageMultiplier = 1.0f;
    bool partDamage = true;
    float partDamageRadius = 1.0f;           // m
    float partDamageMultiplier = 1.0f;
    // Where the per-mesh copies run; the shared pool when none is set.
    std::shared_ptr<engine::WorkerPool> workerPool;

    std::optional<DamageData> damageData;

    // ---- entries
    // Collisions of the car (the car controller calls this for every one).
    void OnCollision(const engine::Collision& collision) override;
    void RequestRepair() override { _shared->repairNow = true; }
    // Sets the four state flags as at the start.
    void ResetFlags();
    void CleanEmptyElements();

    void CheckDamageRaw();
    void CheckDamage();
    void CheckRepairRaw();
    void CheckRepair();

    void DetachWheel(carkit::WheelCollider& wheel);
    engine::Vector3 NearestVertexWithOctree(int meshIndex, engine::Vector3 contactPoint, render::MeshFilter* meshFilter);
    static engine::Vector3 NearestVertexRaw(engine::Transform& trans, render::MeshFilter& mf, engine::Vector3 point);
    // The same search with the scan on a worker; the result is ready when the operation is done.
    class NearestVertexResult final : public engine::AsyncOperation {
    public:
        bool isDone() const override;
        engine::Vector3 value() const { return *_result; }  // once done

    private:
        friend class VHX_Damage;
        std::shared_ptr<engine::WorkerTask> _task;
        std::shared_ptr<engine::Vector3> _result = std::make_shared<engine::Vector3>();
    };
    std::shared_ptr<const NearestVertexResult> NearestVertex(engine::Transform& trans, render::MeshFilter& mf,
                                                             engine::Vector3 point);

    // The damage record (key saveName + "_DamageData"); never on a remote copy.
    void Save();
    void Load();
    void Delete();
    std::string RecordKey() const { return saveName + "_DamageData"; }

    // ---- state
    bool repairNow() const { return _shared->repairNow; }
    bool repaired() const { return _shared->repaired; }
    bool deformingNow() const { return _shared->deformingNow; }
    bool deformed() const { return _shared->deformed; }
    bool initialized() const { return _initialized; }
    bool applying() const { return _applier.IsRunning(); }
    // Dents, copies or record steps handed to the workers and not finished yet.
    bool workerBusy() const { return !_recordedDents.empty() || (_strand && !_strand->Idle()); }
    // Counts damaging collisions, repairs and loaded records, so a keeper can tell the car changed.
    unsigned long revision() const { return _revision; }
    bool IsRemoteCopy() const;
    // Copies of the component's copies, taken under its lock.
    std::vector<OriginalMeshVerts> originalMeshData() const;
    std::vector<OriginalMeshVerts> damagedMeshData() const;
    std::vector<OriginalWheelPos> originalWheelData() const;
    std::vector<OriginalWheelPos> damagedWheelData() const;
    // Loose copies of knocked-off wheels made since the start.
    const std::vector<engine::Ref<engine::GameObject>>& looseWheels() const { return _looseWheels; }

    // What a player would see of the damage now.
    struct Summary {
        int vertices = 0;             // damaged-copy vertices away from their undamaged place
        float maxDisplacement = 0.0f; // m
        int wheels = 0;               // pushed out of place or knocked off
        int lights = 0;               // with strength lost
        int parts = 0;                // with strength lost
    };
    Summary DamageSummary() const;

    // A collision looks at the damaged copy in blocks of consecutive vertices and passes over a
    // block whose bounds lie out of reach.
    struct Block {
        engine::Vector3 lo, hi;
    };
    static constexpr std::size_t kBlockSize = 128;
    // Where a dent presses in a mesh's space, which way, how hard and how far.
    struct DentShape {
        engine::Vector3 local;  // the contact in the mesh's space
        engine::Vector3 push;   // direction × (multiplier / 10)
        float impulse;
        float radius, radius2, inverseRadius;
        float cap, cap2;        // cap <= 0: none
    };
    static Block BoundsOf(const engine::Vector3* vertices, std::size_t n);

    // What a loaded record must match: why it does not fit, empty when it does.
    std::string CheckFits(const DamageData& record) const;
    // Makes a checked record the component's copies and starts applying it.
    void InstallRecord(DamageData record);

protected:
    void StartStep() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    friend class VHX_DamageData;
    // What worker tasks co-own with the component.
    struct Shared {
        // Guards the mesh copies and what is derived from them (octrees, blocks, revisions).
        mutable std::mutex copyLock;
        std::vector<OriginalMeshVerts> originalMeshData;
        std::vector<OriginalMeshVerts> damagedMeshData;
        // Per mesh a vertex octree, built on the first collision that reaches the mesh.
        std::vector<std::optional<VHX_Octree>> octrees;
        // Per mesh the blocks of its damaged copy, rebuilt when the arrays are replaced.
        std::vector<std::vector<Block>> blocks;
        std::uint64_t blocksRevision = ~std::uint64_t{0};
        // The wheel copies have a lock of their own: the main thread moves wheels in the collision
        // and must never wait for a worker's dent.
        mutable std::mutex wheelLock;
        std::vector<OriginalWheelPos> originalWheelData;
        std::vector<OriginalWheelPos> damagedWheelData;
        std::atomic<bool> repairNow{false};
        std::atomic<bool> repaired{true};
        std::atomic<bool> deformingNow{false};
        std::atomic<bool> deformed{false};
        // Counts replacements of the copy arrays (not edits in place); guarded by the lock.
        std::uint64_t copiesRevision = 0;
        // Per mesh, a number that changes with every change of its damaged copy.
        std::vector<std::uint64_t> meshRevisions;
        std::uint64_t lastRevision = 0;
        void Touch(std::size_t mesh) {
            if (mesh >= meshRevisions.size()) meshRevisions.resize(mesh + 1, 0);
            meshRevisions[mesh] = ++lastRevision;
        }
        // The arrays were replaced.
        void TouchAll() {
            ++copiesRevision;
            meshRevisions.resize(damagedMeshData.size());
            for (std::uint64_t& r : meshRevisions) r = ++lastRevision;
        }
        std::uint64_t RevisionOf(std::size_t mesh) const { return mesh < meshRevisions.size() ? meshRevisions[mesh] : 0; }
    };
    // The blocks of a mesh's damaged copy (called under the copy lock).
    static std::vector<Block>& Blocks(Shared& shared, std::size_t mesh, const std::vector<engine::Vector3>& damaged);
    // One collision's dent, as the main thread recorded it: everything read from the engine then.
    struct DentRequest {
        DentShape shape;
        struct Target {
            std::size_t mesh;
            engine::Vector3 local;  // the contact in this mesh's space
            // When the mesh's octree is still to be built: the vertices the mesh showed and its box.
            std::shared_ptr<const std::vector<engine::Vector3>> octreeFrom;
            engine::Vector3 boundsMin, boundsMax;
        };
        std::vector<Target> targets;
    };
    DentRequest RecordDent(float impulse, bool threaded);
    // Makes the dent in the damaged copies (taking the copy lock per mesh), on whichever thread.
    static void MakeDent(Shared& shared, const DentRequest& dent, const engine::CancellationToken& token);
    // What an apply or repair writes into one mesh, filled on a worker.
    struct MeshOutput;
    struct Outputs;
    std::shared_ptr<Outputs> PrepareOutputs();
    static void FillOutputs(Shared& shared, Outputs& out, bool repair, const engine::CancellationToken& token);
    void WriteOutput(MeshOutput& output);
    // Writes the next changed mesh (one a frame); true while another one is left after it.
    bool WriteNextOutput(Outputs& out, std::size_t& next);
    engine::WorkerPool::Strand& Strand();
    // A job on the strand behind the dents recorded so far (which it takes along).
    std::shared_ptr<engine::WorkerTask> PostWork(std::function<void()> job, engine::CancellationToken token);
    void HandOverDents();
    // Runs a change of the mesh copies now (true) when no worker job is queued, else after them on
    // the strand.
    bool ChangeCopies(std::function<void(Shared&)> change, engine::CancellationToken token);

    void Initialize();
    void CheckMeshData();
    void CheckWheelData();
    void DamageMesh(float impulse);
    void DamageWheel(float impulse);
    void DamagePart(float impulse);
    void DamageLight(float impulse);
    bool Ready() const;
    engine::CancellationSource& Cancellation();
    engine::WorkerPool& Pool();
    // A filled array into mesh m (fitted to the mesh's vertex count first), with normals and bounds
    // as asked; the mesh's previous array becomes the spare of that mesh.
    void WriteFilled(std::size_t m, render::MeshFilter& filter, std::vector<engine::Vector3> filled);
    std::vector<engine::Vector3> TakeSpare(std::size_t m);
    // Every mesh from its undamaged or damaged copy; false when cancellation ended an apply early.
    bool WriteMeshesFrom(bool original, bool& complete);
    bool Threaded() const;
    // The car for the record operations: set up, and not a remote copy.
    carkit::CarController* RecordCar() const;
    void ResetCopies(Shared& shared);
    static void ResetWheelCopies(Shared& shared);
    void PlaceWheels(bool repair);
    void RepairPartsAndLights();
    engine::Routine ApplierRoutine(bool repair);
    engine::Routine SaveRoutine(std::shared_ptr<DamageData> record, std::string key);
    engine::Routine LoadRoutine(std::shared_ptr<DamageData> record);
    void FinishLoad(const DamageData& record, bool threaded);
    // The four copies into a record, and a record's arrays made the copies (each under its lock).
    static void CopyInto(const Shared& shared, DamageData& record);
    static void Install(Shared& shared, DamageData& record);

    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
    bool _initialized = false;
    unsigned long _revision = 0;
    std::optional<engine::CancellationSource> cancellationTokenSource = engine::CancellationSource();
    engine::ContactPoint contactPoint;
    std::vector<std::uint64_t> _shown;                 // per mesh, the revision of the damaged copy it shows
    std::vector<std::vector<engine::Vector3>> _spare;  // per mesh, memory for its next write
    std::vector<std::vector<engine::Vector3>> _spareNormals;
    std::vector<bool> _octreeAsked;                    // per mesh, its octree is built or on its way
    std::size_t _meshCopies = 0;                       // how many meshes the copies hold
    void Shown(std::size_t mesh, std::uint64_t revision);
    std::vector<DentRequest> _recordedDents;           // recorded in collisions, not handed over yet
    std::shared_ptr<engine::WorkerPool::Strand> _strand;
    std::shared_ptr<engine::WorkerPool> _strandPool;   // the pool the strand runs on
    engine::RoutineHandle _applier;   // the one apply or repair in flight
    std::vector<engine::Ref<engine::GameObject>> _looseWheels;
    engine::Ref<VHX_DamageCollisionListener> _detector;
};

template <>
struct json::Fields<VHX_Damage::OriginalMeshVerts> {
    static constexpr auto value = fields(field("meshVerts", &VHX_Damage::OriginalMeshVerts::meshVerts));
};
template <>
struct json::Fields<VHX_Damage::OriginalWheelPos> {
    static constexpr auto value = fields(field("wheelPosition", &VHX_Damage::OriginalWheelPos::wheelPosition),
                                         field("wheelRotation", &VHX_Damage::OriginalWheelPos::wheelRotation));
};
template <>
struct json::Fields<VHX_Damage::DamageData> {
    static constexpr auto value = fields(field("originalMeshData", &VHX_Damage::DamageData::originalMeshData),
                                         field("damagedMeshData", &VHX_Damage::DamageData::damagedMeshData),
                                         field("originalWheelData", &VHX_Damage::DamageData::originalWheelData),
                                         field("damagedWheelData", &VHX_Damage::DamageData::damagedWheelData),
                                         field("lightData", &VHX_Damage::DamageData::lightData));
};
