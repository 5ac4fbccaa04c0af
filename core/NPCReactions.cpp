/*
 * Turns the state of the player's car into calls on the pedestrians that the spawner has out. Each
 * frame it looks up the active car afresh, works out whether it moves and whether a drift has just
 * begun, and goes through the pedestrians. Closeness wins over a cheer, so each gets at most one
 * call per frame.
 */
#include "core/NPCReactions.h"

#include "core/NPCController.h"
#include "core/NPCSpawner.h"
#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"

#include <cmath>

namespace Orvanta {

void NPCReactions::OnCreated() { _spawner = GetComponent<NPCSpawner>(); }

void NPCReactions::OnFrame() {
    NPCSpawner* spawner = _spawner.Get();
    carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance();
    carkit::CarController* car = vehicles ? vehicles->activePlayerVehicle() : nullptr;
    if (!spawner || !car) {
        _wasDrifting = false;
        return;
    }
    const SK_PlayerManager* scorer = car->GetComponent<SK_PlayerManager>();
    const bool drifting = scorer && scorer->driftingNow;
    const bool driftBegins = drifting && !_wasDrifting;
    // Stored after the comparison, so the frames false, true, true give a single beginning.
    _wasDrifting = drifting;
    const bool moving = std::fabs(car->speed()) >= kMovingKmh;
    const engine::Vector3 at = car->transform().position();
    // A copy: a reaction may not change the list, but nothing here should rely on that.
    const auto out = spawner->activeNPCs();
    for (const auto& ref : out) {
        engine::GameObject* npc = ref.Get();
        NPCController* c = npc ? npc->GetComponent<NPCController>() : nullptr;
        if (!c) continue;
        const engine::Vector3 p = npc->transform().position();
        // Height is ignored: offsets of 2 m and 3 m give about 3.6 m, which is near.
        if (moving && std::hypot(p.x - at.x, p.z - at.z) < kNearMetres)
            c->OnVehicleApproaching();
        else if (driftBegins)
            c->OnPlayerDrifting();
    }
}

} // namespace Orvanta
