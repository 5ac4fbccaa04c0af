#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace Orvanta {

// The spots of a gameplay scene that pedestrians walk between.
class WaypointManager final : public engine::Script {
public:
    std::vector<engine::Ref<engine::Transform>> waypoints;

    // A waypoint's world position drawn uniformly; (0, 0, 0) when there are none (or the drawn one is gone).
    engine::Vector3 GetRandomWaypoint() const;
};

} // namespace Orvanta
