/*
 * Turns a car's dents, wheel positions and broken lights into one JSON text in the preference
 * store, and back. Saving copies the shared mesh and wheel data under their locks together with
 * the light states and writes the text. Loading parses the text, refuses it unless its mesh,
 * vertex and wheel counts match the car, swaps the data in and starts a deformation pass. Each
 * direction has a direct form and a routine form, in which the copy or the swap is posted to the
 * workers and awaited. The copy lock and the wheel lock are taken one after the other here, not
 * nested.
 */
#include "vehicle/VHX_DamageData.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLight.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorkerPool.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"
#include "vehicle/VHX_Damage.h"

#include <fmt/format.h>

#include <optional>

namespace {

// A stored text larger than this is not read (a whole dented car is a few megabytes).
constexpr std::size_t kMaxRecordBytes = 64u << 20;

// The record as read: every member must be there.
struct StoredDamage {
    // Optionals tell a member that is absent from one that is present but empty; an empty list is
    // accepted here and judged later by the fit check.
    std::optional<std::vector<VHX_Damage::OriginalMeshVerts>> originalMeshData, damagedMeshData;
    std::optional<std::vector<VHX_Damage::OriginalWheelPos>> originalWheelData, damagedWheelData;
    std::optional<std::vector<bool>> lightData;
};

} // namespace

// The names are the keys of the stored text, so changing one makes records already stored
// unreadable. The unnamed namespace is closed around this because a specialization must be
// declared in a namespace that encloses its template.
template <>
struct json::Fields<StoredDamage> {
    static constexpr auto value = fields(field("originalMeshData", &StoredDamage::originalMeshData),
                                         field("damagedMeshData", &StoredDamage::damagedMeshData),
                                         field("originalWheelData", &StoredDamage::originalWheelData),
                                         field("damagedWheelData", &StoredDamage::damagedWheelData),
                                         field("lightData", &StoredDamage::lightData));
};

namespace {

// Null means the error is already logged, so callers just return.
VHX_Damage* FindDamage(carkit::CarController& car) {
    auto* damage = car.FindPart<VHX_Damage>();
    if (!damage) engine::Log::Error("Damage component couldn't found on the vehicle named: " + car.gameObject().name() + "!");
    return damage;
}

// The record under the key, or none (with the error) when there is none or it does not read.
std::optional<VHX_Damage::DamageData> ReadRecord(const carkit::CarController& car, const std::string& saveName) {
    const std::string name = car.gameObject().name();
    const std::string text = prefs::Prefs::GetString(saveName + "_DamageData", "");
    // Stays empty when nothing is stored under the key; that case logs the error alone, without
    // the warning about an unreadable record.
    std::string why;
    std::optional<VHX_Damage::DamageData> out;
    // Checked before parsing, so an oversized text costs no parse. Exactly 64 MiB (67108864 bytes)
    // still passes.
    if (text.size() > kMaxRecordBytes) {
        why = fmt::format("the stored text is {} bytes, more than {}", text.size(), kMaxRecordBytes);
    } else if (!text.empty()) {
        auto read = json::Read<StoredDamage>(text);
        if (!read) {
            why = read.error();
        } else {
            StoredDamage& s = read.value();
            if (!s.originalMeshData || !s.damagedMeshData || !s.originalWheelData || !s.damagedWheelData || !s.lightData) {
                why = "a member of the record is missing";
            } else {
                // The only place that fills the result: every other path leaves it empty and ends
                // in the error below.
                out.emplace(VHX_Damage::DamageData{std::move(*s.originalMeshData), std::move(*s.damagedMeshData),
                                                   std::move(*s.originalWheelData), std::move(*s.damagedWheelData),
                                                   std::move(*s.lightData)});
            }
        }
    }
    if (!out) {
        engine::Log::Error("Damage data couldn't found on the vehicle named: " + name + "!");
        if (!why.empty()) engine::Log::Warning("The stored damage record of " + name + " is unreadable: " + why);
    }
    return out;
}

// A record for another car (or a changed one) is refused whole.
bool Fits(const VHX_Damage& damage, const VHX_Damage::DamageData& record, const std::string& name) {
    // An empty reason means the record fits.
    const std::string why = damage.CheckFits(record);
    if (why.empty()) return true;
    engine::Log::Error("Damage data of the vehicle named: " + name + " does not fit it and is ignored: " + why);
    return false;
}

} // namespace

void VHX_DamageData::SaveDamageRaw(carkit::CarController& car, const std::string& saveName) {
    VHX_Damage* damage = FindDamage(car);
    if (!damage || damage->IsRemoteCopy()) return;
    if (!damage->damageData) damage->damageData.emplace();
    // Runs on the calling thread and takes the copies as they stand at this moment; the routine
    // form instead queues its copy behind earlier work.
    damage->damageData->Initialize(*damage);
    prefs::Prefs::SetString(saveName + "_DamageData", json::Write(*damage->damageData));
    engine::Log::Info("Damage Saved For " + damage->transform().root().gameObject().name());
}

namespace {
// The car's damage part with a stored record that fits it; none (after the error) otherwise.
VHX_Damage* LoadTarget(carkit::CarController& car, const std::string& saveName, std::optional<VHX_Damage::DamageData>& record) {
    // The record may be filled even when null is returned, as it is read before it is checked, so
    // callers must go by the pointer.
    VHX_Damage* damage = FindDamage(car);
    if (!damage || damage->IsRemoteCopy()) return nullptr;
    record = ReadRecord(car, saveName);
    if (!record) return nullptr;
    if (!damage->damageData) damage->damageData.emplace();
    return Fits(*damage, *record, car.gameObject().name()) ? damage : nullptr;
}
} // namespace

void VHX_DamageData::LoadDamageRaw(carkit::CarController& car, const std::string& saveName) {
    std::optional<VHX_Damage::DamageData> record;
    VHX_Damage* damage = LoadTarget(car, saveName, record);
    if (!damage) return;
    // The record is moved from here on; only the pointer check above makes dereferencing it valid.
    damage->InstallRecord(std::move(*record));
    engine::Log::Info("Damage data loaded on vehicle named: " + car.gameObject().name());
}

void VHX_DamageData::SaveDamage(carkit::CarController& car, const std::string& saveName) {
    VHX_Damage* damage = FindDamage(car);
    if (!damage || damage->IsRemoteCopy()) return;
    if (!damage->damageData) damage->damageData.emplace();
    auto record = std::make_shared<VHX_Damage::DamageData>();
    // Lights are read here, before the routine starts, because the worker's copy covers meshes and
    // wheels only. A missing light is stored as not broken, which keeps the indices in step with
    // the car's list.
    for (const auto& light : damage->lights) record->lightData.push_back(light && light->broken());
    (void)damage->StartRoutine(damage->SaveRoutine(std::move(record), saveName + "_DamageData"));
}

void VHX_DamageData::LoadDamage(carkit::CarController& car, const std::string& saveName) {
    std::optional<VHX_Damage::DamageData> record;
    // Reading, parsing and the fit check happen here at once; only the swap is left to the
    // routine.
    VHX_Damage* damage = LoadTarget(car, saveName, record);
    if (!damage) return;
    (void)damage->StartRoutine(damage->LoadRoutine(std::make_shared<VHX_Damage::DamageData>(std::move(*record))));
}

// ---- the component's side

void VHX_Damage::DamageData::Initialize(const VHX_Damage& damageComponent) {
    damageComponent.CopyInto(*damageComponent._shared, *this);
    // The mesh and wheel lists are assigned whole, but lights are appended, so a second save into
    // the same record would otherwise double them.
    lightData.clear();
    for (const auto& light : damageComponent.lights) lightData.push_back(light && light->broken());
}

// Returns the reason for a refusal, or an empty text when the record fits. Light counts are not
// compared, since loading copes with a different number.
std::string VHX_Damage::CheckFits(const DamageData& record) const {
    {
        std::lock_guard lock(_shared->copyLock);
        const std::size_t meshes = _shared->originalMeshData.size();
        if (record.originalMeshData.size() != meshes || record.damagedMeshData.size() != meshes)
            return fmt::format("it holds {} and {} meshes, the car has {}", record.originalMeshData.size(),
                               record.damagedMeshData.size(), meshes);
        for (std::size_t m = 0; m < meshes; ++m) {
            // The car's original copy sets the count for both lists, because denting pairs damaged
            // and original vertices by index. A car mesh of 300 vertices refuses a record holding
            // 300 and 299.
            const std::size_t count = _shared->originalMeshData[m].meshVerts.size();
            if (record.originalMeshData[m].meshVerts.size() != count || record.damagedMeshData[m].meshVerts.size() != count)
                return fmt::format("mesh {} has {} vertices, the record {} and {}", m, count,
                                   record.originalMeshData[m].meshVerts.size(), record.damagedMeshData[m].meshVerts.size());
        }
    }
    std::lock_guard lock(_shared->wheelLock);
    const std::size_t wheelCount = _shared->originalWheelData.size();
    if (record.originalWheelData.size() != wheelCount || record.damagedWheelData.size() != wheelCount)
        return fmt::format("it holds {} and {} wheels, the car has {}", record.originalWheelData.size(),
                           record.damagedWheelData.size(), wheelCount);
    return {};
}

void VHX_Damage::InstallRecord(DamageData record) {
    // Must be read before the lists are moved into the closure below, after which the size is no
    // longer reliable.
    _meshCopies = record.originalMeshData.size();
    // Behind the dents the workers still have, should there be any: they came before the load.
    (void)ChangeCopies(
        [original = std::move(record.originalMeshData), damaged = std::move(record.damagedMeshData)](Shared& shared) mutable {
            // The closure is mutable so that it can move its captured lists out; as a const
            // closure it would copy them.
            shared.originalMeshData = std::move(original);
            shared.damagedMeshData = std::move(damaged);
            shared.TouchAll();
        },
        {});
    {
        std::lock_guard lock(_shared->wheelLock);
        _shared->originalWheelData = std::move(record.originalWheelData);
        _shared->damagedWheelData = std::move(record.damagedWheelData);
    }
    // Only the light states are still intact in the record, and they are all this call reads from
    // it.
    FinishLoad(record, false);
}

void VHX_Damage::CopyInto(const Shared& shared, DamageData& record) {
    {
        // Both lists are copied under one lock, so a dent cannot fall between the original and the
        // damaged copy.
        std::lock_guard lock(shared.copyLock);
        record.originalMeshData = shared.originalMeshData;
        record.damagedMeshData = shared.damagedMeshData;
    }
    std::lock_guard lock(shared.wheelLock);
    record.originalWheelData = shared.originalWheelData;
    record.damagedWheelData = shared.damagedWheelData;
}

// The worker's half of a load: moves meshes and wheels out of the record but leaves the light
// states for FinishLoad.
void VHX_Damage::Install(Shared& shared, DamageData& record) {
    {
        std::lock_guard lock(shared.copyLock);
        shared.originalMeshData = std::move(record.originalMeshData);
        shared.damagedMeshData = std::move(record.damagedMeshData);
        shared.TouchAll();
    }
    std::lock_guard lock(shared.wheelLock);
    shared.originalWheelData = std::move(record.originalWheelData);
    shared.damagedWheelData = std::move(record.damagedWheelData);
}

void VHX_Damage::FinishLoad(const DamageData& record, bool threaded) {
    // The common end of both loads, run once the copies are handed over. A record with fewer
    // lights than the car leaves the remaining lights as they are.
    ++_revision;
    // Extra stored light states (more than the car has) are ignored.
    for (std::size_t i = 0; i < record.lightData.size() && i < lights.size(); ++i)
        if (lights[i]) lights[i]->SetBroken(record.lightData[i]);
    // Any pending repair is dropped in favour of a new deformation. The four flags are set before
    // the dispatch below so that it finds the complete request.
    _shared->repairNow = false;
    _shared->repaired = false;
    _shared->deformingNow = true;
    _shared->deformed = false;
    // With an apply or repair in flight the dispatch takes this up after it.
    threaded ? CheckDamage() : CheckDamageRaw();
}

engine::Routine VHX_Damage::SaveRoutine(std::shared_ptr<DamageData> record, std::string key) {
    // The task captures this and the record, not the component, so both outlive a car destroyed
    // while the worker is copying. The routine takes its parameters by value for the same reason:
    // they must survive the wait.
    const std::shared_ptr<Shared> shared = _shared;
    // Its own source, never cancelled: a started save completes (the routine still ends with the car).
    const engine::CancellationSource own;
    // On the strand: the record holds every dent handed over before the save.
    auto task = PostWork([shared, record] { CopyInto(*shared, *record); }, own.Token());
    co_await engine::WaitFor(task);
    if (own.IsCancellationRequested()) co_return;
    // The worker is done with the record after the wait, so it is read without a lock. It is
    // copied, not moved, because the next line still writes it out.
    damageData = *record;
    prefs::Prefs::SetString(key, json::Write(*record));
    engine::Log::Info("Damage Saved For " + transform().root().gameObject().name());
}

engine::Routine VHX_Damage::LoadRoutine(std::shared_ptr<DamageData> record) {
    const std::shared_ptr<Shared> shared = _shared;
    const engine::CancellationSource own;
    // Taken before the task is posted, since the task empties these lists. It also keeps a hit
    // that arrives during the wait from setting up the copies anew.
    _meshCopies = record->originalMeshData.size();
    auto task = PostWork([shared, record] { Install(*shared, *record); }, own.Token());
    co_await engine::WaitFor(task);
    if (own.IsCancellationRequested()) co_return;
    FinishLoad(*record, true);
    if (const carkit::CarController* car = carController())
        engine::Log::Info("Damage data loaded on vehicle named: " + car->gameObject().name());
}

// Null, and so a silent no-op for Save and Load, without a car, before set-up, or on a remote
// copy.
carkit::CarController* VHX_Damage::RecordCar() const {
    carkit::CarController* car = carController();
    return car && _initialized && !IsRemoteCopy() ? car : nullptr;
}

void VHX_Damage::Save() {
    if (carkit::CarController* car = RecordCar())
        (Threaded() ? VHX_DamageData::SaveDamage : VHX_DamageData::SaveDamageRaw)(*car, saveName);
}

void VHX_Damage::Load() {
    if (carkit::CarController* car = RecordCar())
        (Threaded() ? VHX_DamageData::LoadDamage : VHX_DamageData::LoadDamageRaw)(*car, saveName);
}

// Needs neither a car nor a finished set-up, and leaves the damage currently on the car as it is.
void VHX_Damage::Delete() {
    if (IsRemoteCopy()) return;
    prefs::Prefs::DeleteKey(RecordKey());
}
