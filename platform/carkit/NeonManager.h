#pragma once
#include "platform/carkit/Material.h"
#include "platform/carkit/NeonHolder.h"
#include "platform/carkit/PartManager.h"
#include "platform/engine/Ref.h"

#include <string>
#include <vector>

namespace carkit {

// The neon glow under the car: an index into the neon materials or -1.
class NeonManager final : public PartManager {
public:
    std::vector<MaterialRef> neons; // the neon materials, in index order
    // The glow projector. Left empty, it is the neon holder on a direct child of this object.
    engine::Ref<NeonHolder> holder;

    int index() const { return _index; }
    int count() const { return static_cast<int>(neons.size()); }
    int IndexOf(const MaterialRef& material) const;

    // Saving: shows neon `index` (-1: none), refreshes the loadout and saves. False, changing
    // nothing, for an index outside -1..count-1.
    bool Upgrade(int index);
    bool UpgradeWithoutSave(int index);
    // By material (the garage's neon buttons), which must be one of `neons`; null is none.
    bool Upgrade(const MaterialRef& material);
    bool UpgradeWithoutSave(const MaterialRef& material);

    void HideAll();
    void ShowAll();

    void Initialize() override { (void)UpgradeWithoutSave(Loadout().neonIndex); }
    void Restore() override { (void)UpgradeWithoutSave(-1); }
    void CopyTo(CustomizationLoadout& loadout) const override { loadout.neonIndex = _index; }
    void DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const override;

protected:
    void CreationStep() override;

private:
    int FindIndex(const MaterialRef& material) const;
    void Project(int index);
    int _index = -1;
};

} // namespace carkit
