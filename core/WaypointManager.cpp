/*
 * Picks an entry of the waypoint list by random index and reads that transform's position at the
 * time of the call.
 */
#include "core/WaypointManager.h"

#include "platform/engine/Random.h"

namespace Orvanta {

engine::Vector3 WaypointManager::GetRandomWaypoint() const {
    if (waypoints.empty()) return engine::Vector3::zero();
    const engine::Transform* waypoint = waypoints[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(waypoints.size())))].Get();
    return waypoint ? waypoint->position() : engine::Vector3::zero();
}

} // namespace Orvanta
