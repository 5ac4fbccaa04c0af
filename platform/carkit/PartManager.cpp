#include "platform/carkit/PartManager.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/CustomizationHub.h"

namespace carkit {

CustomizationHub* PartManager::Customizer() const {
    if (auto* hub = dynamic_cast<CustomizationHub*>(_customizer.Get())) return hub;
    CustomizationHub* hub = gameObject().GetComponentInParent<CustomizationHub>();
    if (!hub) {
        if (CarController* car = carController()) hub = car->FindPart<CustomizationHub>();
    }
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

} // namespace carkit
