#pragma once
#include "platform/carkit/SelectablePartsManager.h"
#include "platform/engine/Color.h"

namespace carkit {

// The car's spoiler choice; the spoilers wear the body paint.
class SpoilerManager final : public SelectablePartsManager {
public:
    engine::Color paint() const { return _paint; }
    // Called by the paint manager.
    void Paint(engine::Color color) { _paint = color; }

protected:
    int CustomizationLoadout::*LoadoutField() const override { return &CustomizationLoadout::spoiler; }
    std::string_view PartName() const override { return "spoiler"; }

private:
    engine::Color _paint = engine::Color::white();
};

} // namespace carkit
