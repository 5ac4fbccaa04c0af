/*
 * Saves and restores a car's damage by comparing revision numbers. OnFrame first loads the record
 * once the damage part is initialized, then calls Store whenever the part's revision differs from
 * the one last stored. Pause and quit call Store directly, without the wait of a second.
 */
#include "game/StoredCarDamage.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"
#include "vehicle/VHX_Damage.h"

namespace game {
namespace {
// Null when the object has no car controller or the car no damage part; both callers then do
// nothing.
VHX_Damage* DamageOf(const engine::Script& script) {
    const auto* car = script.GetComponent<carkit::CarController>();
    return car ? car->FindPart<VHX_Damage>() : nullptr;
}
} // namespace

void StoredCarDamage::OnFrame() {
    VHX_Damage* damage = DamageOf(*this);
    if (!damage || !damage->initialized()) return;
    if (!_loaded) {
        _loaded = true;
        if (prefs::Prefs::HasKey(damage->RecordKey())) damage->Load();
        // Taken after the load, so revisions made by loading do not count as new damage. With no
        // record it is the current revision, and an untouched car writes nothing.
        _stored = damage->revision();
        return;
    }
    // Once what changed is on the car, at most once a second: the car may be gone soon after.
    const double now = engine::Time::unscaledTimeAsDouble();
    // A change 0.3 s after a store waits another 0.7 s. The first store never waits, because
    // _storedAt starts far in the past.
    if (damage->revision() != _stored && !damage->applying() && !damage->deformingNow() && !damage->repairNow() &&
        now - _storedAt >= kSecondsBetweenStores)
        Store();
}

void StoredCarDamage::Store() {
    VHX_Damage* damage = DamageOf(*this);
    // Before the load has happened nothing may be saved, or quitting early would overwrite the
    // stored record with an undamaged car.
    if (!damage || !_loaded || damage->revision() == _stored) return;
    _stored = damage->revision();
    _storedAt = engine::Time::unscaledTimeAsDouble();
    damage->Save();
}

void StoredCarDamage::OnApplicationPause(bool paused) {
    if (paused) Store();
}
void StoredCarDamage::OnApplicationQuit() { Store(); }

} // namespace game
