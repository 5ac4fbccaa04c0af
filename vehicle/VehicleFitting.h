#pragma once
#include "platform/carkit/Material.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}
class VHX_Customizer;

namespace vehicle {

// What a car model offers in the garage. Empty lists leave that part manager without choices
// (every index but -1 then does not fit the car).
struct VehicleFitting {
    std::string saveName;                   // the loadout's key; empty: the car object's name
    int spoilers = 0;                       // spoiler part objects "Spoiler 0".. made under the manager
    int sirens = 0;                         // siren part objects "Siren 0"..
    std::vector<std::string> wheels;        // rim model names
    std::vector<carkit::MaterialRef> decals;
    std::vector<carkit::MaterialRef> neons;
    bool upgrades = true;                   // the upgrade manager with its engine, brake, handling and speed upgrades
};

// Puts the customization hub, its eight part managers (with the decal and neon projectors), the
// lights part with its lamps and an empty add-ons holder on a car root, each on a direct child of
// the root as the car kit finds its parts, and the damage part keyed by the save name. The customizer joins the root's network view's observed
// list when the root has a view. Hooks run once the whole set is in place. Returns the customizer.
VHX_Customizer& FitVehicleComponents(engine::GameObject& car, const VehicleFitting& fitting = {});

} // namespace vehicle
