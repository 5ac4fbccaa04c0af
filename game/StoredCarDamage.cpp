#include "game/StoredCarDamage.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"
#include "vehicle/VHX_Damage.h"

namespace game {
namespace {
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
        _stored = _seen = damage->revision();
        return;
    }
    const double now = engine::Time::unscaledTimeAsDouble();
    if (damage->revision() != _seen || damage->applying()) {
        _seen = damage->revision();
        _changedAt = now;
    } else if (_seen != _stored && now - _changedAt >= kQuietSeconds) {
        Store();
    }
}

void StoredCarDamage::Store() {
    VHX_Damage* damage = DamageOf(*this);
    if (!damage || !_loaded || damage->revision() == _stored) return;
    _stored = damage->revision();
    damage->Save();
}

void StoredCarDamage::OnApplicationPause(bool paused) {
    if (paused) Store();
}
void StoredCarDamage::OnApplicationQuit() { Store(); }

} // namespace game
