/*
 * Moves an object along a list of corners at a set speed. SetDestination fills the list from the
 * active surface's mesh, or with a straight line when there is none, and OnFrame uses it up by
 * advancing _next. The path counts as finished once _next reaches the end of the list, which is
 * also how an empty list reads.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMeshSurface.h"

#include <algorithm>
#include <cmath>

namespace nav {
namespace {

const NavMesh* ActiveMesh() {
    const NavMeshSurface* surface = NavMeshSurface::Active();
    return surface ? surface->mesh() : nullptr;
}

} // namespace

bool NavMeshAgent::SetDestination(engine::Vector3 target) {
    if (!target.IsFinite()) return false;
    _destination = target;
    const engine::Vector3 from = transform().position();
    if (const NavMesh* mesh = ActiveMesh()) {
        _corners = mesh->FindPath(from, target);
    } else {
        _corners = {from, target};
    }
    // The first corner is where the agent stands.
    _next = _corners.empty() ? 0 : 1;
    return !_corners.empty();
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) return 0.0f;
    float metres = engine::Vector3::Distance(transform().position(), _corners[_next]);
    // Starts after the next corner, since the stretch up to it is measured from the agent's
    // present position.
    for (std::size_t i = _next + 1; i < _corners.size(); ++i) metres += engine::Vector3::Distance(_corners[i - 1], _corners[i]);
    return metres;
}

bool NavMeshAgent::Warp(engine::Vector3 position) {
    if (!position.IsFinite()) return false;
    if (const NavMesh* mesh = ActiveMesh()) {
        const auto onMesh = mesh->SamplePosition(position, 5.0f);
        if (!onMesh) return false;
        position = *onMesh;
    }
    transform().SetPosition(position);
    ResetPath();
    return true;
}

void NavMeshAgent::ResetPath() {
    _corners.clear();
    _next = 0;
}

void NavMeshAgent::OnFrame() {
    if (isStopped || !hasPath()) return;
    // A negative speed counts as zero, so the agent never walks backwards.
    float step = std::max(speed, 0.0f) * engine::Time::deltaTime();
    engine::Vector3 at = transform().position();
    engine::Vector3 heading;
    while (step > 0.0f && hasPath()) {
        const engine::Vector3 corner = _corners[_next];
        const engine::Vector3 to = corner - at;
        const float d = to.magnitude();
        // What is left of the step carries over the corner: with a 0.5 m step and a corner 0.2 m
        // ahead, 0.3 m goes into the next leg. A zero distance also lands here, which keeps the
        // division below defined.
        if (d <= step) {
            at = corner;
            step -= d;
            _travelled += d;
            ++_next;
        } else {
            heading = to / d;
            at += heading * step;
            _travelled += step;
            step = 0.0f;
        }
    }
    transform().SetPosition(at);
    // Level length above 1e-4 m, squared: heading is a unit vector, so the squares cannot overflow.
    if (heading.x * heading.x + heading.z * heading.z > 1e-8f)
        transform().SetRotation(engine::Quaternion::LookRotation({heading.x, 0.0f, heading.z}));
}

} // namespace nav
