/*
 * Finds the car's customizer, caches it and routes loadout access and saving through it; without
 * one, a manager works on its own loadout and nothing is saved.
 */
#include "platform/carkit/PartManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/CustomizationHub.h"

#include <fmt/format.h>

namespace carkit {

CustomizationHub* PartManager::Customizer() const {
    if (auto* hub = dynamic_cast<CustomizationHub*>(_customizer.Get())) return hub;
    CustomizationHub* hub = gameObject().GetComponentInParent<CustomizationHub>();
    if (!hub) {
        if (CarController* car = carController()) hub = car->FindPart<CustomizationHub>();
    }
    // A failed search caches null, so the next call searches again and can find a customizer added
    // later.
    _customizer = dynamic_cast<engine::Component*>(hub);
    return hub;
}

CustomizationLoadout& PartManager::Loadout() {
    if (CustomizationHub* hub = Customizer()) return hub->GetLoadout();
    return _ownLoadout;
}

void PartManager::RefreshLoadout() { Loadout().UpdateLoadout(*this); }

bool PartManager::SaveLoadout() {
    CustomizationHub* hub = Customizer();
    if (!hub || !hub->AutoSave()) return false;
    hub->Save();
    return true;
}

void PartManager::DropIndexOutside(int& index, int count, std::string_view field, std::vector<std::string>& dropped) {
    // With 3 parts, -1 and 0 to 2 pass untouched, while 3 or -2 is reported and then becomes -1.
    if (index == -1 || (index >= 0 && index < count)) return;
    dropped.push_back(fmt::format("{} ({} does not fit the car's {})", field, index, count));
    index = -1;
}

} // namespace carkit
