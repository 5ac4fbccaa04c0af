/*
 * Sets up walking characters for the plaza: a navigation surface made from the environment's
 * boxes, a template for one pedestrian, and a spawner with its waypoints. The spawner refers to
 * the template by name, so Build registers it first.
 */
#include "game/Pedestrians.h"

#include "core/NPCController.h"
#include "core/NPCReactions.h"
#include "core/NPCSpawner.h"
#include "core/WaypointManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"

#include <string>
#include <vector>

namespace game {

// Boxes under "Ground" are collected with the flag true, those under "Walls" and "Props" with
// false. A missing child is skipped, and the result of the build is passed to the caller. A half
// size of 100 gives bounds from -100 to 100 on x and z.
engine::Result<int> Pedestrians::BuildNavigation(engine::GameObject& environment, float boundaryHalfMetres) {
    std::vector<nav::NavBox> boxes;
    if (const engine::Transform* ground = environment.transform().Find("Ground"))
        nav::NavMeshSurface::CollectBoxes(*ground, true, boxes);
    for (const char* part : {"Walls", "Props"})
        if (const engine::Transform* obstacles = environment.transform().Find(part))
            nav::NavMeshSurface::CollectBoxes(*obstacles, false, boxes);
    nav::NavMeshBuildSettings settings;
    settings.boundsMin = {-boundaryHalfMetres, 0.0f, -boundaryHalfMetres};
    settings.boundsMax = {boundaryHalfMetres, 0.0f, boundaryHalfMetres};
    auto& surface = engine::GameObject::Create("Navigation").AddComponent<nav::NavMeshSurface>();
    return surface.Build(boxes, settings);
}

void Pedestrians::RegisterTemplate() {
    auto& engine = engine::Engine::Get();
    // Lets Build run again without registering the template twice.
    if (engine.HasTemplate(kTemplate)) return;
    engine.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        root.AddComponent<anim::Animator>();
        root.AddComponent<nav::NavMeshAgent>();
        root.AddComponent<Orvanta::NPCController>();
    });
}

void Pedestrians::Build(engine::Transform& player) {
    RegisterTemplate();
    auto& waypointObject = engine::GameObject::Create("Waypoints");
    auto& waypoints = waypointObject.AddComponent<Orvanta::WaypointManager>();
    // A grid over the plaza whose outer points lie on the ring road round it.
    const float spots[] = {-127.0f, -60.0f, 0.0f, 60.0f, 127.0f};
    // Numbers the 25 points with z changing fastest: "Waypoint 0" is at (-127, -127) and "Waypoint
    // 5" at (-60, -127).
    int n = 0;
    for (float x : spots) {
        for (float z : spots) {
            auto& point = engine::GameObject::Create("Waypoint " + std::to_string(n++), &waypointObject.transform());
            point.transform().SetPosition({x, 0.0f, z});
            waypoints.waypoints.emplace_back(&point.transform());
        }
    }
    auto& spawnerObject = engine::GameObject::Create("Pedestrians");
    auto& spawner = spawnerObject.AddComponent<Orvanta::NPCSpawner>();
    spawner.npcPrefabs = {kTemplate};
    spawner.player = &player;
    spawnerObject.AddComponent<Orvanta::NPCReactions>();
}

} // namespace game
