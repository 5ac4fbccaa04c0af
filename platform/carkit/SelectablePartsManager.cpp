/*
 * Shows one object of a list by activating it and deactivating the others, with the choice kept as
 * an index. Range check, display and saving are shared here, while each concrete manager supplies
 * its loadout field and part name through virtual functions. The loadout is refreshed only after
 * an index was accepted.
 */
#include "platform/carkit/SelectablePartsManager.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace carkit {

void SelectablePartsManager::CreationStep() {
    // Parts listed beforehand win. Otherwise child order decides what a saved index means, so
    // reordering the children changes the part it selects.
    if (!parts.empty()) return;
    const engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) parts.emplace_back(&t.GetChild(i)->gameObject());
}

bool SelectablePartsManager::Upgrade(int index) {
    if (!UpgradeWithoutSave(index)) return false;
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool SelectablePartsManager::UpgradeWithoutSave(int index) {
    if (index < -1 || index >= count()) {
        engine::Log::Warning(fmt::format("{} index {} is outside -1 to {} on \"{}\"; nothing changes", PartName(),
                                         index, count() - 1, gameObject().name()));
        return false;
    }
    _index = index;
    Show(_index);
    return true;
}

void SelectablePartsManager::HideAll() { Show(-1); }

void SelectablePartsManager::ShowAll() { Show(_index); }

void SelectablePartsManager::Show(int index) {
    for (int i = 0; i < count(); ++i) {
        // An entry that resolves to null is skipped but keeps its slot, so later indices do not
        // shift.
        if (engine::GameObject* part = parts[static_cast<std::size_t>(i)].Get()) part->SetActive(i == index);
    }
}

void SelectablePartsManager::Initialize() { (void)UpgradeWithoutSave(Loadout().*LoadoutField()); }

void SelectablePartsManager::Restore() { (void)UpgradeWithoutSave(-1); }

void SelectablePartsManager::DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const {
    DropIndexOutside(loadout.*LoadoutField(), count(), PartName(), dropped);
}

} // namespace carkit
