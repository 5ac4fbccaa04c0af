#pragma once
#include "platform/carkit/PartManager.h"

#include <string>
#include <vector>

namespace carkit {

// The car's rim choice: an index into the rims it can wear; -1 is the stock rims.
class WheelManager final : public PartManager {
public:
    std::vector<std::string> wheels; // rim models by name, in index order

    int index() const { return _index; }
    int count() const { return static_cast<int>(wheels.size()); }
    // The rim model worn now; empty for the stock rims.
    const std::string& currentWheel() const;

    // Saving: fits rim `index` (-1: stock), refreshes the loadout and saves. False, changing
    // nothing, for an index outside -1..count-1.
    bool ChangeWheels(int index);
    bool ChangeWheelsWithoutSave(int index);

    void Initialize() override { (void)ChangeWheelsWithoutSave(Loadout().wheel); }
    void Restore() override { (void)ChangeWheelsWithoutSave(-1); }
    void CopyTo(CustomizationLoadout& loadout) const override { loadout.wheel = _index; }
    void DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const override;

private:
    int _index = -1;
};

} // namespace carkit
