#include "platform/carkit/WheelManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace carkit {

const std::string& WheelManager::currentWheel() const {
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
    if (index < -1 || index >= count()) {
        engine::Log::Warning(fmt::format("wheel index {} is outside -1 to {} on \"{}\"; nothing changes", index,
                                         count() - 1, gameObject().name()));
        return false;
    }
    _index = index;
    return true;
}

std::string WheelManager::CheckFits(const CustomizationLoadout& loadout) const {
    if (loadout.wheel < -1 || loadout.wheel >= count())
        return fmt::format("wheel index {} does not fit the car's {} wheels", loadout.wheel, count());
    return {};
}

} // namespace carkit
