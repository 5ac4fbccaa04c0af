/*
 * Checks the pedestrian crowd around the player and the states of a single pedestrian. Each frame
 * the spawner retires pedestrians too far from the player into a pool and fills up to maxNPCs,
 * taking from the pool before making new copies. Tests move a pedestrian or change maxNPCs, run a
 * frame, and then compare the active list, the pool and the number created. The pedestrians'
 * agents have speed 0, so positions change only through the test, the spawner or a jump aside.
 */
#include "core/NPCSpawner.h"

#include "core/NPCController.h"
#include "core/WaypointManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using Orvanta::NPCController;
using Orvanta::NPCState;

constexpr const char* kTemplate = "Test Pedestrian";

// Pedestrians that stand still (agent speed 0) around a player at the origin, with no mesh.
class PedestrianTest : public testing_support::EngineTest {
protected:
    PedestrianTest() {
        engine->RegisterTemplate(kTemplate, [](engine::GameObject& root) {
            root.AddComponent<anim::Animator>();
            root.AddComponent<nav::NavMeshAgent>().speed = 0.0f;
            root.AddComponent<NPCController>();
        });
        player = &engine::GameObject::Create("Player");
    }
    // The fields are set right after the component is added and before any frame runs, so the
    // first placement already sees the template and the player. Tests that need other settings
    // change them before their first Frames call.
    Orvanta::NPCSpawner& Spawner() {
        auto& spawner = engine::GameObject::Create("Pedestrians").AddComponent<Orvanta::NPCSpawner>();
        spawner.npcPrefabs = {kTemplate};
        spawner.player = &player->transform();
        return spawner;
    }
    // The object must come from the test template, which adds the controller; the result is
    // dereferenced without a check.
    static NPCController& Controller(engine::GameObject* npc) { return *npc->GetComponent<NPCController>(); }

    engine::GameObject* player = nullptr;
};

TEST_F(PedestrianTest, TheFirstTenPlacementsAreNewCopiesAroundThePlayerAtStreetLevel) {
    Orvanta::NPCSpawner& spawner = Spawner();
    // The player is moved away from the origin so that placements around the origin would fail the
    // distance check.
    player->transform().SetPosition({100.0f, 0.0f, -40.0f});
    Frames(1);
    ASSERT_EQ(spawner.activeNPCs().size(), 10u);
    EXPECT_EQ(spawner.created(), 10);
    for (const auto& npc : spawner.activeNPCs()) {
        const Vector3 p = npc->transform().position();
        EXPECT_LE(std::hypot(p.x - 100.0f, p.z + 40.0f), 15.0f + 1e-4f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_TRUE(npc->activeSelf());
    }
}

// The limit is inclusive: 20 m stays and 20.01 m goes, measured across the ground, as sqrt(12 * 12
// + 16 * 16) = 20 shows. A retired pedestrian is placed again within 15 m, so it does not go
// straight back to the pool.
TEST_F(PedestrianTest, OnePastTwentyMetresIsRetiredAndReplacedInTheSameFrame) {
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(1);
    struct Case {
        Vector3 at;
        bool stays;
    };
    const Case cases[] = {
        {{20.0f, 0.0f, 0.0f}, true},
        {{20.01f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, -20.01f}, false},
        {{12.0f, 0.0f, 16.0f}, true}, // exactly 20 across
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        engine::GameObject* npc = spawner.activeNPCs().front().Get();
        npc->transform().SetPosition(c.at);
        Frames(1);
        EXPECT_EQ(spawner.activeNPCs().size(), 10u);
        EXPECT_TRUE(spawner.npcPool().empty()); // the retired one is back out at once
        // The count stays at ten because the replacement is the retired object itself and not a
        // new copy.
        EXPECT_EQ(spawner.created(), 10);
        const Vector3 p = npc->transform().position();
        if (c.stays)
            EXPECT_EQ(p, c.at);
        else
            EXPECT_LE(std::hypot(p.x, p.z), 15.0f + 1e-4f);
        // The list keeps activation order: a reused one goes to its end.
        EXPECT_EQ(spawner.activeNPCs().back().Get() == npc, !c.stays);
    }
}

TEST_F(PedestrianTest, RetiredPedestriansComeBackOldestFirst) {
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(1);
    // Both pointers are taken before anything moves, since retiring one shifts the positions in
    // the list.
    engine::GameObject* first = spawner.activeNPCs()[2].Get();
    engine::GameObject* second = spawner.activeNPCs()[5].Get();
    // Lowering the limit keeps retired pedestrians in the pool: after the first leaves, nine are
    // active, after the second eight, and neither falls below 8. With the limit at 10 each would
    // return in the same frame.
    spawner.maxNPCs = 8;
    first->transform().SetPosition({50.0f, 0.0f, 0.0f});
    Frames(1);
    second->transform().SetPosition({50.0f, 0.0f, 0.0f});
    Frames(1);
    ASSERT_EQ(spawner.npcPool().size(), 2u);
    EXPECT_FALSE(first->activeSelf());
    // Room for exactly one more shows which of the two comes out first.
    spawner.maxNPCs = 9;
    Frames(1);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(spawner.created(), 10);
}

TEST_F(PedestrianTest, APlayerHighAboveTheStreetKeepsThePedestriansBelow) {
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(1);
    const auto before = spawner.activeNPCs();
    // At 40 m up, every pedestrian is more than 20 m away in a straight line, so this passes only
    // if height is left out of the distance.
    player->transform().SetPosition({0.0f, 40.0f, 0.0f});
    Frames(5);
    EXPECT_EQ(spawner.activeNPCs(), before);
    EXPECT_TRUE(spawner.npcPool().empty());
}

TEST_F(PedestrianTest, WithoutTemplatesNothingIsPlacedAndTheSpawnerSaysSo) {
    Orvanta::NPCSpawner& spawner = Spawner();
    spawner.npcPrefabs.clear();
    Frames(3);
    EXPECT_TRUE(spawner.activeNPCs().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no pedestrian templates"));
}

TEST_F(PedestrianTest, StatesStopOrReleaseTheAgentAndDecideAgainAfterTheirTime) {
    auto& waypoints = engine::GameObject::Create("Waypoints").AddComponent<Orvanta::WaypointManager>();
    auto& far = engine::GameObject::Create("Far");
    far.transform().SetPosition({0.0f, 0.0f, 500.0f});
    // A single waypoint makes the random choice predictable, and at 500 m with a speed of 0 it is
    // never reached, so arriving cannot trigger a change of state.
    waypoints.waypoints.emplace_back(&far.transform());
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(2);
    NPCController& npc = Controller(spawner.activeNPCs().front().Get());
    EXPECT_EQ(npc.currentState, NPCState::Walking);
    EXPECT_FALSE(npc.agent()->isStopped);
    EXPECT_EQ(npc.agent()->destination(), Vector3(0.0f, 0.0f, 500.0f));
    struct Case {
        NPCState state;
        bool stopped;
        float seconds; // until the next decision, which never gives this state again
    };
    const Case cases[] = {
        {NPCState::Cheering, true, NPCController::kCheerSeconds},
        {NPCState::AvoidingVehicle, true, NPCController::kAvoidSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The decision still pending from the previous state is dropped, so the timing below
        // measures the one that SetState schedules.
        npc.CancelInvoke(NPCController::kDecide);
        const Vector3 before = npc.transform().position();
        npc.SetState(c.state);
        EXPECT_EQ(npc.animator->GetInteger("State"), static_cast<int>(c.state));
        EXPECT_EQ(npc.agent()->isStopped, c.stopped);
        // The state is checked 0.1 s before its time is up and again 0.1 s after. The next state
        // is random, so the test asks just that it differs.
        Seconds(c.seconds - 0.1f);
        EXPECT_EQ(npc.currentState, c.state);
        // A jump aside raises the pedestrian for as long as the state lasts; cheering leaves the
        // height alone.
        EXPECT_FLOAT_EQ(npc.transform().position().y,
                        c.state == NPCState::AvoidingVehicle ? before.y + NPCController::kAvoidLiftMetres : before.y);
        Seconds(0.2f);
        EXPECT_NE(npc.currentState, c.state);
        EXPECT_FLOAT_EQ(npc.transform().position().y, before.y); // landed again
    }
    // For these two the duration is not measured, only that a next decision is scheduled, without
    // which the pedestrian would stay in the state for good.
    for (NPCState state : {NPCState::Talking, NPCState::Idle}) {
        SCOPED_TRACE(static_cast<int>(state));
        npc.CancelInvoke(NPCController::kDecide);
        npc.SetState(state);
        EXPECT_TRUE(npc.IsInvoking(NPCController::kDecide));
    }
}

TEST_F(PedestrianTest, ACheerDoesNotInterruptAJumpAsideAndAJumpIsNotRepeated) {
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(1);
    NPCController& npc = Controller(spawner.activeNPCs().front().Get());
    // The second warning arrives during the jump and must not count or restart it, and the cheer
    // that follows is refused for the same reason.
    npc.OnVehicleApproaching();
    npc.OnVehicleApproaching();
    npc.OnPlayerDrifting();
    EXPECT_EQ(npc.currentState, NPCState::AvoidingVehicle);
    EXPECT_EQ(npc.avoids(), 1);
    EXPECT_EQ(npc.cheers(), 0);
}

TEST_F(PedestrianTest, APooledPedestriansDecisionDoesNotRunAndItWalksWhenBack) {
    Orvanta::NPCSpawner& spawner = Spawner();
    Frames(1);
    engine::GameObject* object = spawner.activeNPCs().front().Get();
    NPCController& npc = Controller(object);
    npc.SetState(NPCState::Talking);
    // With a limit of 9 the nine others fill the crowd, so the retired pedestrian stays in the
    // pool long enough to be looked at.
    spawner.maxNPCs = 9;
    object->transform().SetPosition({40.0f, 0.0f, 0.0f});
    Frames(1);
    ASSERT_FALSE(object->activeSelf());
    // Talking had scheduled a decision, and retiring must cancel it, or it could change the state
    // of an inactive pedestrian.
    EXPECT_FALSE(npc.IsInvoking(NPCController::kDecide));
    // One free place and one pooled pedestrian mean that the same object returns, and it must not
    // resume the talk it was retired from.
    spawner.maxNPCs = 10;
    Frames(1);
    ASSERT_TRUE(object->activeSelf());
    EXPECT_NE(npc.currentState, NPCState::Talking);
}

// An empty list gives the origin instead of an index out of range. With one entry the draw has a
// single possible result, so it can be compared exactly.
TEST_F(PedestrianTest, WaypointsAreDrawnFromTheListAndTheOriginWhenItIsEmpty) {
    auto& manager = engine::GameObject::Create("Waypoints").AddComponent<Orvanta::WaypointManager>();
    EXPECT_EQ(manager.GetRandomWaypoint(), Vector3::zero());
    auto& a = engine::GameObject::Create("A");
    a.transform().SetPosition({5.0f, 0.0f, 7.0f});
    manager.waypoints.emplace_back(&a.transform());
    EXPECT_EQ(manager.GetRandomWaypoint(), Vector3(5.0f, 0.0f, 7.0f));
}

} // namespace
