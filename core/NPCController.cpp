/*
 * Runs a pedestrian as a small state machine. SetState does each change: it tells the animator,
 * steers or stops the agent and, except for walking, sets a timer for DecideNextAction. Walking
 * has no timer and ends when OnFrame sees the agent close to its target. The timers share the name
 * kDecide, so the two pool hooks can cancel whatever is pending.
 */
#include "core/NPCController.h"

#include "core/WaypointManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/nav/NavMeshAgent.h"

namespace Orvanta {

void NPCController::OnCreated() {
    animator = GetComponent<anim::Animator>();
    _agent = GetComponent<nav::NavMeshAgent>();
    (void)player;
    (void)isCheering;
    (void)talkingDuration;
    (void)cheerDuration;
}

void NPCController::OnStarted() {
    waypointManager = engine::Engine::FindFirst<WaypointManager>();
    _started = true;
    SetState(NPCState::Walking);
}

void NPCController::OnFrame() {
    nav::NavMeshAgent* agent = _agent.Get();
    if (currentState == NPCState::Walking && !isAvoiding && agent && agent->remainingDistance() < kArrivalMetres)
        DecideNextAction();
}

void NPCController::OnPlayerDrifting() {
    if (currentState != NPCState::AvoidingVehicle) SetState(NPCState::Cheering);
}

void NPCController::OnVehicleApproaching() {
    if (currentState != NPCState::AvoidingVehicle) SetState(NPCState::AvoidingVehicle);
}

void NPCController::DecideNextAction() {
    // Down again after a jump aside, on the mesh where there is one.
    if (currentState == NPCState::AvoidingVehicle) {
        // SetState raised the body by kAvoidLiftMetres, so the same height comes off again: from y
        // = 1.5 back to 0. This has to come before the switch, because SetState overwrites the
        // state tested here.
        const engine::Vector3 landed = transform().position() - engine::Vector3::up() * kAvoidLiftMetres;
        nav::NavMeshAgent* agent = _agent.Get();
        if (!agent || !agent->Warp(landed)) transform().SetPosition(landed);
    }
    switch (engine::Random::Range(0, 3)) {
    case 0: SetState(NPCState::Walking); break;
    case 1: SetState(NPCState::Talking); break;
    default: SetState(NPCState::Idle); break;
    }
}

void NPCController::SetState(NPCState state) {
    currentState = state;
    if (anim::Animator* a = animator.Get()) a->SetInteger("State", static_cast<int>(state));
    nav::NavMeshAgent* agent = _agent.Get();
    auto decideAfter = [this](float seconds) { Invoke(kDecide, seconds, [this] { DecideNextAction(); }); };
    switch (state) {
    case NPCState::Walking: {
        ++_walks;
        // With no waypoint manager in the scene the walk heads for the origin.
        const engine::Vector3 target = waypointManager ? waypointManager->GetRandomWaypoint() : engine::Vector3::zero();
        if (agent) {
            agent->isStopped = false;
            (void)agent->SetDestination(target);
        }
        break;
    }
    case NPCState::Cheering:
        ++_cheers;
        if (agent) agent->isStopped = true;
        decideAfter(kCheerSeconds);
        break;
    case NPCState::Talking:
        if (agent) agent->isStopped = true;
        decideAfter(kTalkSeconds);
        break;
    case NPCState::AvoidingVehicle:
        ++_avoids;
        if (agent) agent->isStopped = true;
        transform().SetPosition(transform().position() + engine::Vector3::up() * kAvoidLiftMetres);
        decideAfter(kAvoidSeconds);
        break;
    // Idle leaves isStopped as it was: after a talk the agent already stands, after a walk it may
    // still cover its last half metre.
    case NPCState::Idle:
        decideAfter(kIdleSeconds);
        break;
    }
}

void NPCController::OnRetired() { CancelInvoke(kDecide); }

void NPCController::OnReturnedFromPool() {
    CancelInvoke(kDecide);
    // Before OnStarted has run, waypointManager is not looked up yet, so a walk begun here would
    // aim at the origin and be counted twice.
    if (_started) SetState(NPCState::Walking); // a first start walks by itself
}

} // namespace Orvanta
