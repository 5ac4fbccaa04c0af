#pragma once
#include "platform/carkit/PartManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <string_view>
#include <vector>

namespace carkit {

// A part manager that shows one of a list of part objects (spoilers, sirens); -1 shows none.
class SelectablePartsManager : public PartManager {
public:
    // The choices, in index order. Left empty, they are the manager object's direct children.
    std::vector<engine::Ref<engine::GameObject>> parts;

    int index() const { return _index; }
    int count() const { return static_cast<int>(parts.size()); }

    // Saving: shows part `index` (-1: none), refreshes the loadout and saves. False, changing
    // nothing, for an index outside -1..count-1.
    bool Upgrade(int index);
    // Shows the part only.
    bool UpgradeWithoutSave(int index);
    // Hides every part; the chosen index stays.
    void HideAll();
    // Shows the chosen part again (after HideAll).
    void ShowAll();

    // Shows the loadout's choice (none for -1).
    void Initialize() override;
    // None chosen, without saving.
    void Restore() override;
    void CopyTo(CustomizationLoadout& loadout) const override { loadout.*LoadoutField() = _index; }
    void DropWhatDoesNotFit(CustomizationLoadout& loadout, std::vector<std::string>& dropped) const override;

protected:
    // The loadout field that holds this manager's index.
    virtual int CustomizationLoadout::*LoadoutField() const = 0;
    virtual std::string_view PartName() const = 0;
    void CreationStep() override;

private:
    void Show(int index);
    int _index = -1;
};

} // namespace carkit
