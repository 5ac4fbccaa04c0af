#pragma once
#include "platform/carkit/UpgradeComponent.h"
#include "platform/carkit/UpgradePartManager.h"
#include "platform/engine/Ref.h"

#include <array>
#include <functional>

namespace engine {
class GameObject;
}

namespace carkit {

// The package's upgrade manager: the engine, brake, handling and speed upgrades of one car, levels
// 0..5, found on the manager's object or below it. Saving upgrades raise a level by one, refresh the
// loadout and save it (while the customizer auto-saves); non-saving ones apply a given level (remote
// copies). The speed upgrade is the game's: a derived manager says how to find and make it.
class UpgradeManager : public UpgradePartManager {
public:
    static constexpr UpgradeKind kKinds[] = {UpgradeKind::Engine, UpgradeKind::Brake, UpgradeKind::Handling,
                                             UpgradeKind::Speed}; // the order of Initialize and Restore

    // The cached component; else the first of that kind on this object or below, inactive objects
    // included; else one made on a new child named after the kind ("Engine", "Brake", "Handling",
    // "Speed") at the local origin. Never missing.
    UpgradeComponent& Get(UpgradeKind kind);
    // The same lookup without making one; null when the car has none.
    UpgradeComponent* Find(UpgradeKind kind) const;

    // The level of that kind's component, 0 when there is none.
    int Level(UpgradeKind kind) const;
    int LevelOrMissing(UpgradeKind kind) const override;

    // Whether Upgrade would raise the level now: below 5 and the component can reach the car.
    bool CanUpgrade(UpgradeKind kind);
    // One level up, applied, the loadout refreshed and saved while the customizer auto-saves.
    // False, changing and saving nothing, when CanUpgrade says no.
    bool Upgrade(UpgradeKind kind);
    // Tests, charges and upgrades in one: `pay` runs only when the upgrade can be made and says
    // whether it was paid; the level rises only then. Nothing is charged for a refused upgrade.
    bool Upgrade(UpgradeKind kind, const std::function<bool()>& pay);
    bool UpgradeWithoutSave(UpgradeKind kind, int level) override;

    // Each present component in the order of kKinds (and each the loadout gives a level above 0,
    // made when missing): the loadout's level when it is 0..5 (else the component keeps its own),
    // then the component's Initialize.
    void Initialize() override;
    // Each present component's Restore, in the order of kKinds.
    void Restore() override;

    static const char* ChildName(UpgradeKind kind);
    static int LoadoutLevel(const CustomizationLoadout& loadout, UpgradeKind kind);

protected:
    // The game's speed upgrade on this object or below (inactive included), and how to add one.
    virtual UpgradeComponent* FindSpeed() const = 0;
    virtual UpgradeComponent& AddSpeed(engine::GameObject& child) = 0;

private:
    UpgradeComponent* Search(UpgradeKind kind) const;
    mutable std::array<engine::Ref<UpgradeComponent>, 4> _cache;
};

} // namespace carkit
