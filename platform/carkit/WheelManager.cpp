/*
 * Holds the worn rim as an index that is range-checked before it is stored, so a refused change
 * keeps the old rim and saves nothing.
 */
#include "platform/carkit/WheelManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace carkit {

const std::string& WheelManager::currentWheel() const {
    // Static, so the returned reference outlives the call; it also answers for an index left past
    // the end of a shortened rim list.
    static const std::string stock;
    return _index >= 0 && _index < count() ? wheels[static_cast<std::size_t>(_index)] : stock;
}

bool WheelManager::ChangeWheels(int index) {
    if (!ChangeWheelsWithoutSave(index)) return false;
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool WheelManager::ChangeWheelsWithoutSave(int index) {
    // With three rims, -1 to 2 pass and 3 is refused; with none, only -1 passes.
    if (index < -1 || index >= count()) {
        engine::Log::Warning(fmt::format("wheel index {} is outside -1 to {} on \"{}\"; nothing changes", index,
                                         count() - 1, gameObject().name()));
        return false;
    }
    _index = index;
    return true;
}

void WheelManager::DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const {
    DropIndexOutside(loadout.wheel, count(), "wheel", dropped);
}

} // namespace carkit
