/*
 * Finds, creates, levels and restores a car's four upgrade components. Lookups go through Find,
 * which fills a per-kind cache; Get adds creation on top of it. A paid upgrade runs in a fixed
 * order: check, pay, raise the level, apply it, refresh the loadout, save. Initialize goes the
 * other way and pushes the loadout's levels into the components.
 */
#include "platform/carkit/UpgradeManager.h"

#include "platform/carkit/StatUpgrade.h"
#include "platform/engine/GameObject.h"

namespace carkit {
namespace {
// The cache is indexed by enum value, not by position in kKinds: Brake is slot 2 though it is
// visited second.
std::size_t Slot(UpgradeKind kind) { return static_cast<std::size_t>(kind); }
} // namespace

const char* UpgradeManager::ChildName(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Engine: return "Engine";
    case UpgradeKind::Brake: return "Brake";
    case UpgradeKind::Handling: return "Handling";
    case UpgradeKind::Speed: return "Speed";
    }
    return "Upgrade";
}

int UpgradeManager::LoadoutLevel(const CustomizationLoadout& loadout, UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Engine: return loadout.engineLevel;
    case UpgradeKind::Brake: return loadout.brakeLevel;
    case UpgradeKind::Handling: return loadout.handlingLevel;
    case UpgradeKind::Speed: return loadout.speedLevel;
    }
    // Lies outside 0..5, so SetLevel refuses it.
    return -1;
}

UpgradeComponent* UpgradeManager::Search(UpgradeKind kind) const {
    const engine::GameObject& self = gameObject();
    switch (kind) {
    case UpgradeKind::Engine: return self.GetComponentInChildren<EngineUpgrade>(true);
    case UpgradeKind::Brake: return self.GetComponentInChildren<BrakeUpgrade>(true);
    case UpgradeKind::Handling: return self.GetComponentInChildren<HandlingUpgrade>(true);
    case UpgradeKind::Speed: return FindSpeed();
    }
    return nullptr;
}

UpgradeComponent* UpgradeManager::Find(UpgradeKind kind) const {
    auto& cached = _cache[Slot(kind)];
    // A search that finds nothing leaves the slot empty, so a component added later is still found
    // by the next call.
    if (!cached) cached = Search(kind);
    return cached.Get();
}

UpgradeComponent& UpgradeManager::Get(UpgradeKind kind) {
    if (UpgradeComponent* found = Find(kind)) return *found;
    auto& child = engine::GameObject::Create(ChildName(kind), &transform());
    child.transform().SetLocalPosition({});
    child.transform().SetLocalRotation({});
    UpgradeComponent* made = nullptr;
    switch (kind) {
    case UpgradeKind::Engine: made = &child.AddComponent<EngineUpgrade>(); break;
    case UpgradeKind::Brake: made = &child.AddComponent<BrakeUpgrade>(); break;
    case UpgradeKind::Handling: made = &child.AddComponent<HandlingUpgrade>(); break;
    case UpgradeKind::Speed: made = &AddSpeed(child); break;
    }
    // Stored at once, so the next Find returns this component without a search.
    _cache[Slot(kind)] = made;
    return *made;
}

int UpgradeManager::Level(UpgradeKind kind) const {
    const UpgradeComponent* component = Find(kind);
    return component ? component->Level() : 0;
}

// Unlike Level, this tells a missing component (-1) from one at level 0.
int UpgradeManager::LevelOrMissing(UpgradeKind kind) const {
    const UpgradeComponent* component = Find(kind);
    return component ? component->Level() : -1;
}

bool UpgradeManager::CanUpgrade(UpgradeKind kind) {
    // Asking is enough to create a missing component, because this goes through Get. The level is
    // tested first, so CanApply is not called at the top level.
    UpgradeComponent& component = Get(kind);
    return component.Level() < UpgradeComponent::kMaxLevel && component.CanApply();
}

bool UpgradeManager::Upgrade(UpgradeKind kind) {
    return Upgrade(kind, [] { return true; });
}

bool UpgradeManager::Upgrade(UpgradeKind kind, const std::function<bool()>& pay) {
    if (!CanUpgrade(kind)) return false;
    // Reached only once the upgrade is known to be possible. An empty function counts as paid; one
    // that returns false leaves the level as it was.
    if (pay && !pay()) return false;
    UpgradeComponent& component = Get(kind);
    // CopyTo reads levels from the components, so the new level has to be in place before the
    // loadout is refreshed, and the refresh has to come before the save.
    component.SetLevel(component.Level() + 1);
    component.UpdateStats();
    RefreshLoadout();
    SaveLoadout();
    return true;
}

bool UpgradeManager::UpgradeWithoutSave(UpgradeKind kind, int level) {
    UpgradeComponent* component = Find(kind);
    // Uses Find, so applying a level never creates a component. A refused level returns before
    // UpdateStats.
    if (!component || !component->SetLevel(level)) return false;
    component->UpdateStats();
    return true;
}

void UpgradeManager::Initialize() {
    const CustomizationLoadout& loadout = Loadout();
    for (UpgradeKind kind : kKinds) {
        // A stored level above 0 was bought on this car: its upgrade is made again rather than the
        // level lost (and overwritten by the next saving upgrade from level 0).
        UpgradeComponent* component = LoadoutLevel(loadout, kind) > 0 ? &Get(kind) : Find(kind);
        if (!component) continue;
        component->SetLevel(LoadoutLevel(loadout, kind)); // refuses a level outside 0..5
        component->Initialize();
    }
}

void UpgradeManager::Restore() {
    // A missing upgrade is skipped rather than created just to be reset.
    for (UpgradeKind kind : kKinds)
        if (UpgradeComponent* component = Find(kind)) component->Restore();
}

} // namespace carkit
