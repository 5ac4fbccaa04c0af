#pragma once
#include "platform/carkit/SelectablePartsManager.h"

namespace carkit {

// The car's siren choice (police lights on the roof).
class SirenManager final : public SelectablePartsManager {
protected:
    int CustomizationLoadout::*LoadoutField() const override { return &CustomizationLoadout::siren; }
    std::string_view PartName() const override { return "siren"; }
};

} // namespace carkit
