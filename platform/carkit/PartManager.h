#pragma once
#include "platform/carkit/CustomizationLoadout.h"
#include "platform/carkit/VehicleComponent.h"

#include <string>
#include <string_view>
#include <vector>

namespace carkit {

class CustomizationHub;

// Base of the package's part managers (paint, wheel, upgrade, spoiler, siren, customization, decal,
// neon): reaches the car's loadout through the customizer, refreshes it with this manager's state
// and saves it. A saving operation of a manager changes the car, then RefreshLoadout() and
// SaveLoadout(); a non-saving one (remote copies, previews) only changes the car.
class PartManager : public VehicleComponent {
public:
    // Initialize() (from VehicleComponent) takes the manager's state from the loadout and applies
    // it; the customizer calls it in the order paint, wheel, upgrade, spoiler, siren, customization,
    // decal, neon.
    // Back to the car's stock state (the customizer's Delete).
    virtual void Restore() {}
    // Copies this manager's current state into the loadout's matching fields.
    virtual void CopyTo(CustomizationLoadout& loadout) const = 0;
    // Puts none (-1) in every field of this manager that names a part the car lacks, naming the
    // field and why in `dropped`; the rest of the loadout stays.
    virtual void DropWhatDoesNotFit(CustomizationLoadout& /*loadout*/, std::vector<std::string>& /*dropped*/) const {}

    // The car's customizer: on this object or above it, else the car's part; null when none.
    CustomizationHub* Customizer() const;
    // The customizer's loadout; without a customizer, one of this manager's own.
    CustomizationLoadout& Loadout();
    // Loadout().UpdateLoadout(*this).
    void RefreshLoadout();
    // Asks the customizer to save when it has AutoSave set. True when it was asked.
    bool SaveLoadout();

protected:
    // `index` becomes -1 unless it is -1 or one of `count` parts.
    static void DropIndexOutside(int& index, int count, std::string_view field, std::vector<std::string>& dropped);

private:
    mutable engine::Ref<engine::Component> _customizer;
    CustomizationLoadout _ownLoadout;
};

} // namespace carkit
