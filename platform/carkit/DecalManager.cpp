/*
 * Keeps one choice of decal per position and paints it through that position's projector. All the
 * upgrade calls end in the index form of UpgradeWithoutSave, which checks, records and projects;
 * the saving ones then refresh and save the loadout. Choices live apart from what is projected, so
 * hiding does not lose them. Holders, indices and loadout fields share the order front, back,
 * left, right.
 */
#include "platform/carkit/DecalManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace carkit {

// One holder set beforehand is enough to switch the search off, leaving empty slots empty.
// Otherwise the first four children with a holder fill slots 0 to 3 in child order.
void DecalManager::CreationStep() {
    if (std::any_of(holders.begin(), holders.end(), [](const auto& h) { return static_cast<bool>(h); })) return;
    const engine::Transform& t = transform();
    std::size_t next = 0;
    for (int i = 0; i < t.childCount() && next < holders.size(); ++i) {
        if (DecalHolder* holder = t.GetChild(i)->gameObject().GetComponent<DecalHolder>()) holders[next++] = holder;
    }
}

// Null and unknown materials both give -1, so the material overloads test the pointer as well:
// null clears the decal, unknown is refused.
int DecalManager::IndexOf(const MaterialRef& material) const {
    if (!material) return -1;
    auto it = std::find(decals.begin(), decals.end(), material);
    return it == decals.end() ? -1 : static_cast<int>(it - decals.begin());
}

bool DecalManager::Upgrade(int position, int index) {
    if (!UpgradeWithoutSave(position, index)) return false;
    RefreshLoadout();
    SaveLoadout();
    return true;
}

// With three decals the accepted indices are -1 to 2. The choice is recorded even when the
// position has no projector.
bool DecalManager::UpgradeWithoutSave(int position, int index) {
    if (position < 0 || position >= kPositions || index < -1 || index >= count()) {
        engine::Log::Warning(fmt::format("decal {} at position {} does not fit \"{}\" ({} decals); nothing changes",
                                         index, position, gameObject().name(), count()));
        return false;
    }
    _indices[static_cast<std::size_t>(position)] = index;
    Project(position, index);
    return true;
}

bool DecalManager::Upgrade(int position, const MaterialRef& material) {
    const int index = IndexOf(material);
    if (material && index < 0) {
        engine::Log::Warning(fmt::format("decal material \"{}\" is not one of \"{}\"'s decals", material->name,
                                         gameObject().name()));
        return false;
    }
    return Upgrade(position, index);
}

bool DecalManager::UpgradeWithoutSave(int position, const MaterialRef& material) {
    const int index = IndexOf(material);
    if (material && index < 0) {
        engine::Log::Warning(fmt::format("decal material \"{}\" is not one of \"{}\"'s decals", material->name,
                                         gameObject().name()));
        return false;
    }
    return UpgradeWithoutSave(position, index);
}

// `position` must already be in range. The index is tested again because `decals` is public and
// may have shrunk since the choice; one that no longer fits hides the decal.
void DecalManager::Project(int position, int index) {
    DecalHolder* holder = holders[static_cast<std::size_t>(position)].Get();
    if (!holder) return;
    holder->SetDecal(index >= 0 && index < count() ? decals[static_cast<std::size_t>(index)] : nullptr);
}

void DecalManager::HideAll() {
    for (int p = 0; p < kPositions; ++p) Project(p, -1);
}

void DecalManager::ShowAll() {
    for (int p = 0; p < kPositions; ++p) Project(p, _indices[static_cast<std::size_t>(p)]);
}

// Each position stands alone: where an index is refused, the former choice stays and the other
// positions still apply.
void DecalManager::Initialize() {
    const CustomizationLoadout& l = Loadout();
    const int indices[kPositions] = {l.decalIndexFront, l.decalIndexBack, l.decalIndexLeft, l.decalIndexRight};
    for (int p = 0; p < kPositions; ++p) (void)UpgradeWithoutSave(p, indices[p]);
}

// Clears the choices too, unlike HideAll, but does not refresh or save the loadout.
void DecalManager::Restore() {
    for (int p = 0; p < kPositions; ++p) (void)UpgradeWithoutSave(p, -1);
}

void DecalManager::CopyTo(CustomizationLoadout& loadout) const {
    loadout.decalIndexFront = _indices[0];
    loadout.decalIndexBack = _indices[1];
    loadout.decalIndexLeft = _indices[2];
    loadout.decalIndexRight = _indices[3];
}

void DecalManager::DropWhatDoesNotFit(CustomizationLoadout& l, std::vector<std::string>& dropped) const {
    DropIndexOutside(l.decalIndexFront, count(), "decalIndexFront", dropped);
    DropIndexOutside(l.decalIndexBack, count(), "decalIndexBack", dropped);
    DropIndexOutside(l.decalIndexLeft, count(), "decalIndexLeft", dropped);
    DropIndexOutside(l.decalIndexRight, count(), "decalIndexRight", dropped);
}

} // namespace carkit
