/*
 * Keeps the chosen neon as an index, with -1 for none, and shows it through the holder. The
 * material overloads turn a material into an index and pass it to the index overloads, which check
 * the range before storing and projecting it. The saving forms go on to the loadout only after
 * that succeeds, so a refused index is not saved.
 */
#include "platform/carkit/NeonManager.h"

#include "platform/carkit/TryGetComponentInChildren.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace carkit {

void NeonManager::CreationStep() {
    // A holder assigned beforehand is kept; the search only fills an empty reference.
    if (!holder) holder = TryGetComponentInChildren::Get<NeonHolder>(transform());
}

int NeonManager::IndexOf(const MaterialRef& material) const {
    if (!material) return -1;
    auto it = std::find(neons.begin(), neons.end(), material);
    return it == neons.end() ? -1 : static_cast<int>(it - neons.begin());
}

bool NeonManager::Upgrade(int index) {
    if (!UpgradeWithoutSave(index)) return false;
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool NeonManager::UpgradeWithoutSave(int index) {
    if (index < -1 || index >= count()) {
        engine::Log::Warning(fmt::format("neon index {} is outside -1 to {} on \"{}\"; nothing changes", index,
                                         count() - 1, gameObject().name()));
        return false;
    }
    // Stored whether or not a holder exists, so CopyTo still records the choice.
    _index = index;
    Project(_index);
    return true;
}

int NeonManager::FindIndex(const MaterialRef& material) const {
    const int index = IndexOf(material);
    if (material && index < 0)
        engine::Log::Warning(
            fmt::format("neon material \"{}\" is not one of \"{}\"'s neons", material->name, gameObject().name()));
    return index;
}

bool NeonManager::Upgrade(const MaterialRef& material) {
    const int index = FindIndex(material);
    // FindIndex gives -1 for null and for an unknown material alike, so the material is tested
    // too: null goes on to Upgrade(-1) and clears the neon, an unknown one is refused.
    return (material && index < 0) ? false : Upgrade(index);
}

bool NeonManager::UpgradeWithoutSave(const MaterialRef& material) {
    const int index = FindIndex(material);
    return (material && index < 0) ? false : UpgradeWithoutSave(index);
}

void NeonManager::Project(int index) {
    if (NeonHolder* h = holder.Get()) h->SetNeonMaterial(index >= 0 && index < count() ? neons[static_cast<std::size_t>(index)] : nullptr);
}

// _index stays, so ShowAll can bring the same neon back.
void NeonManager::HideAll() { Project(-1); }

void NeonManager::ShowAll() { Project(_index); }

void NeonManager::DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const {
    DropIndexOutside(loadout.neonIndex, count(), "neonIndex", dropped);
}

} // namespace carkit
