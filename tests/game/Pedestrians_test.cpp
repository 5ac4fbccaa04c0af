/*
 * Checks the walkable mesh of the gameplay scene and the pedestrians that use it. The first test
 * probes known points and asks for one long path, and the second lets the scene run and then
 * measures where the walkers are relative to the player's view. Both load the real scene, so the
 * numbers here follow the city's layout and must change with it.
 */
#include "game/Pedestrians.h"

#include "core/NPCController.h"
#include "core/NPCSpawner.h"
#include "core/WaypointManager.h"
#include "game/GameplayScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/nav/NavMeshSurface.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector3;

class PedestriansTest : public game_testing::GameTest {};

TEST_F(PedestriansTest, TheStreetsHaveAMeshThatLeadsRoundTheBlocksAndNotIntoThem) {
    LoadGameplayScene();
    const nav::NavMeshSurface* surface = nav::NavMeshSurface::Active();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->mesh(), nullptr);
    const nav::NavMesh& mesh = *surface->mesh();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "navigation mesh"));
    struct Case {
        const char* where;
        Vector3 point;
        bool walkable;
    };
    // The points lie in the open and well inside what is blocked. Sampling searches 2 metres
    // around each one, so a point too close to an edge would find the mesh next to it.
    const Case cases[] = {
        {"the plaza", {0.0f, 0.0f, 0.0f}, true},
        {"the ring road", {127.0f, 0.0f, 0.0f}, true},
        {"inside a tower", {195.0f, 0.0f, 195.0f}, false},
        {"past the boundary", {280.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(mesh.SamplePosition(c.point, 2.0f).has_value(), c.walkable);
    }
    // From the plaza out through a gap in its street walls to the ring road beyond a tower's corner.
    const auto corners = mesh.FindPath({0.0f, 0.0f, 0.0f}, {127.0f, 0.0f, 127.0f});
    // An unreachable goal could give an empty list, and reading its last corner would then be
    // invalid, so the size is checked first.
    ASSERT_GE(corners.size(), 2u);
    // The last corner must lie at the goal itself, so a path that stops part of the way fails.
    EXPECT_LT(Vector3::Distance(corners.back(), {127.0f, 0.0f, 127.0f}), 0.5f);
}

TEST_F(PedestriansTest, TenPedestriansWalkTheStreetsAroundThePlayersView) {
    LoadGameplayScene();
    const auto* spawner = engine::Engine::FindFirst<Orvanta::NPCSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(engine::Engine::FindFirst<Orvanta::WaypointManager>(), nullptr);
    // Gives the spawner time to fill the streets before the walkers are counted.
    Seconds(5.0f);
    ASSERT_EQ(spawner->activeNPCs().size(), 10u);
    const Vector3 view = spawner->player->position();
    for (const auto& npc : spawner->activeNPCs()) {
        const Vector3 p = npc->transform().position();
        // Distance is measured on the ground plane only, so the height of the view does not count
        // against the limit.
        EXPECT_LE(std::hypot(p.x - view.x, p.z - view.z), spawner->RetireMetres());
        EXPECT_NEAR(p.y, 0.0f, 0.3f); // on the street, not on a roof or in the air
    }
    // Guards against walkers that are spawned in the right places but stand still.
    EXPECT_GT(spawner->Count().metres, 0.0f);
}

} // namespace
