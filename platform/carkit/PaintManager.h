#pragma once
#include "platform/carkit/PartManager.h"
#include "platform/engine/Color.h"

namespace carkit {

// The car's body paint (and its spoilers', through the spoiler manager).
class PaintManager final : public PartManager {
public:
    engine::Color defaultColor = engine::Color::white(); // the car's stock paint

    engine::Color color() const { return _color; }

    // Saving: paints, refreshes the loadout and saves. False (nothing changes) for a colour that
    // is not finite.
    bool Paint(engine::Color color);
    // Paints only.
    bool PaintWithoutSave(engine::Color color);

    // Applies the loadout's paint unless it is unset.
    void Initialize() override;
    // Back to the stock paint, without saving.
    void Restore() override;
    void CopyTo(CustomizationLoadout& loadout) const override { loadout.paint = _color; }

protected:
    void CreationStep() override { _color = defaultColor; }

private:
    engine::Color _color = engine::Color::white();
};

} // namespace carkit
