#pragma once
#include "core/NPCState.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"

namespace engine {
class Transform;
}

namespace Orvanta {

class WaypointManager;

// A pedestrian: walks between random waypoints on the navigation mesh and now and then stops to
// talk, to stand idle or to cheer. Each state entry schedules its own decision; an earlier one is
// not cancelled while the pedestrian is out.
class NPCController final : public engine::Script {
public:
    static constexpr float kArrivalMetres = 0.5f;
    static constexpr float kCheerSeconds = 3.0f;
    static constexpr float kTalkSeconds = 30.0f;
    static constexpr float kAvoidSeconds = 2.0f;
    static constexpr float kAvoidLiftMetres = 1.5f;
    // An idle pedestrian decides again after this long (otherwise idle would hold everyone for good).
    static constexpr float kIdleSeconds = 10.0f;
    static constexpr const char* kDecide = "DecideNextAction";

    NPCState currentState = NPCState::Idle;
    engine::Ref<anim::Animator> animator;

    // A scene event: cheers unless it is getting out of a car's way.
    void OnPlayerDrifting();
    // A scene event: a car comes at it; it jumps aside unless it already does.
    void OnVehicleApproaching();
    void DecideNextAction();
    void SetState(NPCState state);

    // Back in the street after a spell in the spawner's pool: decisions of its earlier life are
    // dropped and it walks on from where it was put.
    void OnReturnedFromPool();
    // Into the pool: nothing it scheduled runs while it is away.
    void OnRetired();

    nav::NavMeshAgent* agent() const { return _agent.Get(); }
    // What it did, for the run's tally.
    int walks() const { return _walks; }
    int cheers() const { return _cheers; }
    int avoids() const { return _avoids; }

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Ref<nav::NavMeshAgent> _agent;
    engine::Ref<engine::Transform> player; // never set; kept as the scene data has it
    bool isCheering = false;
    bool isAvoiding = false;
    float talkingDuration = 30.0f;
    float cheerDuration = 3.0f;
    engine::Ref<WaypointManager> waypointManager;
    bool _started = false;
    int _walks = 0;
    int _cheers = 0;
    int _avoids = 0;
};

} // namespace Orvanta
