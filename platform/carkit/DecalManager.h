#pragma once
#include "platform/carkit/DecalHolder.h"
#include "platform/carkit/Material.h"
#include "platform/carkit/PartManager.h"
#include "platform/engine/Ref.h"

#include <array>
#include <string>
#include <vector>

namespace carkit {

enum class DecalPosition { Front = 0, Back = 1, Left = 2, Right = 3 };

// The car's four decals (front, back, left, right), each an index into the decal materials or -1.
class DecalManager final : public PartManager {
public:
    static constexpr int kPositions = 4;

    std::vector<MaterialRef> decals; // the decal materials, in index order
    // The projectors by position. Left empty, they are the decal holders on this object's direct
    // children, in child order.
    std::array<engine::Ref<DecalHolder>, kPositions> holders;

    int index(DecalPosition position) const { return _indices[static_cast<std::size_t>(position)]; }
    int count() const { return static_cast<int>(decals.size()); }
    // The index of a material in `decals`, -1 when it is not there.
    int IndexOf(const MaterialRef& material) const;

    // Saving: puts decal `index` (-1: none) at the position, refreshes the loadout and saves.
    // False, changing nothing, for a position outside 0..3 or an index outside -1..count-1.
    bool Upgrade(int position, int index);
    bool UpgradeWithoutSave(int position, int index);
    // By material, which must be one of `decals`.
    bool Upgrade(int position, const MaterialRef& material);
    bool UpgradeWithoutSave(int position, const MaterialRef& material);

    // Takes the decals off the projectors; the choices stay.
    void HideAll();
    // Puts the chosen decals back.
    void ShowAll();

    void Initialize() override;
    void Restore() override;
    void CopyTo(CustomizationLoadout& loadout) const override;
    void DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const override;

protected:
    void CreationStep() override;

private:
    void Project(int position, int index);
    std::array<int, kPositions> _indices{-1, -1, -1, -1};
};

} // namespace carkit
