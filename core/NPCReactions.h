#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

namespace Orvanta {

class NPCSpawner;

// The street's reactions to the player's car, beside the spawner: when a drift begins the
// pedestrians out around it cheer, and one the moving car comes close to jumps out of its way.
class NPCReactions final : public engine::Script {
public:
    static constexpr float kNearMetres = 4.0f;     // horizontal, car to pedestrian
    static constexpr float kMovingKmh = 10.0f;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Ref<NPCSpawner> _spawner;
    bool _wasDrifting = false;
};

} // namespace Orvanta
