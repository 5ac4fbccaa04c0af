#pragma once
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace nav {

// Walks its object along the active surface's mesh towards a destination, one frame at a time.
// Without a mesh it walks straight.
class NavMeshAgent final : public engine::Script {
public:
    float speed = 1.4f;  // m/s
    // A stopped agent keeps its path and stays where it is.
    bool isStopped = false;

    // Plans the way from where the agent stands; false when there is none (the agent then stays).
    bool SetDestination(engine::Vector3 target);
    engine::Vector3 destination() const { return _destination; }
    bool hasPath() const { return _next < _corners.size(); }
    // Metres left along the path; 0 without one.
    float remainingDistance() const;
    // Puts the agent at the mesh point nearest `position` and forgets its path; false (and the agent
    // unmoved) when the mesh has nothing near.
    bool Warp(engine::Vector3 position);
    void ResetPath();

    // Metres walked in all.
    float distanceTravelled() const { return _travelled; }

protected:
    void OnFrame() override;

private:
    std::vector<engine::Vector3> _corners;
    std::size_t _next = 0;
    engine::Vector3 _destination;
    float _travelled = 0.0f;
};

} // namespace nav
