#pragma once

namespace carkit {

struct CustomizationLoadout;

// What the part managers need of the car's customizer (the game's customization hub implements
// it, on a direct child of the car root, with the managers on its object or below it).
class CustomizationHub {
public:
    // The car's loadout; never missing (a default one is made first when there is none).
    virtual CustomizationLoadout& GetLoadout() = 0;
    // Stores the loadout under the car's save name; a remote copy ignores it.
    virtual void Save() = 0;
    // Whether saving operations save after a change.
    virtual bool AutoSave() const = 0;

protected:
    CustomizationHub() = default;
    ~CustomizationHub() = default;
};

} // namespace carkit
