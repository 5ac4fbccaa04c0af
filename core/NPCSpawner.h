#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <deque>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Orvanta {

// Keeps `maxNPCs` pedestrians out around the player: those fallen behind go into a pool, and new or
// pooled ones are put at random spots near the player, on the navigation mesh when there is one.
// It owns its pedestrians and never destroys them.
class NPCSpawner final : public engine::Script {
public:
    std::vector<std::string> npcPrefabs; // template paths, each with an NPCController, animator and agent
    engine::Ref<engine::Transform> player;
    float spawnRadius = 15.0f;           // m, horizontal
    int maxNPCs = 10;

    // Past this horizontal distance from the player a pedestrian is retired.
    float RetireMetres() const { return spawnRadius + 5.0f; }

    const std::vector<engine::Ref<engine::GameObject>>& activeNPCs() const { return _activeNPCs; }
    const std::deque<engine::Ref<engine::GameObject>>& npcPool() const { return _npcPool; }
    int created() const { return _created; }

    // What the pedestrians did so far, out and pooled.
    struct Tally {
        int walked = 0;      // pedestrians that have walked some way
        float metres = 0.0f; // walked by all of them
        int cheered = 0;     // cheers
        int avoided = 0;     // jumps out of a car's way
    };
    Tally Count() const;

protected:
    void OnFrame() override;

private:
    void Retire();
    void Fill();
    engine::GameObject* Take(engine::Vector3 position);

    std::vector<engine::Ref<engine::GameObject>> _activeNPCs;
    std::deque<engine::Ref<engine::GameObject>> _npcPool;
    int _created = 0;
    bool _warnedNoTemplates = false;
};

} // namespace Orvanta
