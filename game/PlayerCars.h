#pragma once
#include "platform/carkit/CarTuning.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}

namespace game {

// One car model of the catalogue: the template "Player Cars/<name>" and how it drives.
struct PlayerCarModel {
    std::string name;
    carkit::CarTuning tuning;
};

// The player car templates. A player car is a car-kit car on the "Vehicles" layer tagged "Player",
// with a network view observing its drift scorer (offline spawns remove the view), a
// "DrivingPosition" child where a character sits, and the car's components beside them.
class PlayerCars {
public:
    static constexpr std::string_view kTemplatePrefix = "Player Cars/";
    static constexpr const char* kDrivingPosition = "DrivingPosition";
    static constexpr std::string_view kTyreSmoke = "Particles/Tyre Smoke";

    // Every model, in catalogue order.
    static const std::vector<PlayerCarModel>& Models();
    // The model of that name, or null.
    static const PlayerCarModel* Find(std::string_view name);

    // Makes `root` a player car of the model (the template builder).
    static void Build(engine::GameObject& root, const PlayerCarModel& model);
    // The one place where the components that ride on a player car beside the car kit and the drift
    // scorer are fitted; runs last in Build, with the network view already on the root.
    static void FitCarComponents(engine::GameObject& car, const PlayerCarModel& model);

    // Registers "Player Cars/<name>" for every model and reports each catalogue entry that has no
    // model as an error.
    static void RegisterTemplates(engine::Engine& engine);
};

} // namespace game
