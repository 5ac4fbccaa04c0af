/*
 * Keeps pedestrians around the player by recycling them. Each frame Retire moves the distant ones
 * to the back of the pool, then Fill tops up the active list through Take, which draws from the
 * front of the pool and instantiates a template only when no live one is left there. Because
 * retiring comes first, a pedestrian that fell behind can reappear near the player in the same
 * frame.
 */
#include "core/NPCSpawner.h"

#include "core/NPCController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

namespace Orvanta {
namespace {

engine::Vector3 InsideUnitSphere() {
    // Points are drawn in a cube and those outside the sphere thrown away, which keeps the spread
    // even: (0.9, 0.9, 0) has a squared length of 1.62 and is drawn again.
    for (;;) {
        const engine::Vector3 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                                engine::Random::Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

float HorizontalDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

void NPCSpawner::OnFrame() {
    if (!player) return;
    Retire();
    Fill();
}

// Horizontal distance: a player above the streets (a ramp, a roof, the chase camera) keeps them.
void NPCSpawner::Retire() {
    const engine::Vector3 centre = player->position();
    // Runs from the end, so an erase shifts only entries already visited.
    for (std::size_t i = _activeNPCs.size(); i-- > 0;) {
        engine::GameObject* npc = _activeNPCs[i].Get();
        if (npc && HorizontalDistance(centre, npc->transform().position()) <= RetireMetres()) continue;
        _activeNPCs.erase(_activeNPCs.begin() + static_cast<std::ptrdiff_t>(i));
        if (!npc) continue; // destroyed by someone else
        if (NPCController* c = npc->GetComponent<NPCController>()) c->OnRetired();
        npc->SetActive(false);
        _npcPool.push_back(npc);
    }
}

void NPCSpawner::Fill() {
    while (static_cast<int>(_activeNPCs.size()) < maxNPCs) {
        const engine::Vector3 centre = player->position();
        // The sphere's height is dropped. By default spots lie up to 15 m away and retiring starts
        // past 20 m; the gap keeps one placed at the edge from being retired straight away.
        const engine::Vector3 r = InsideUnitSphere() * spawnRadius;
        engine::GameObject* npc = Take({centre.x + r.x, 0.0f, centre.z + r.z});
        // The list has not grown, so going on after a null would loop without end.
        if (!npc) return;
        _activeNPCs.emplace_back(npc);
    }
}

engine::GameObject* NPCSpawner::Take(engine::Vector3 position) {
    engine::GameObject* npc = nullptr;
    bool reused = false;
    while (!npc && !_npcPool.empty()) {
        npc = _npcPool.front().Get();
        _npcPool.pop_front();
        reused = npc != nullptr;
    }
    if (!npc) {
        if (npcPrefabs.empty()) {
            if (!_warnedNoTemplates) engine::Log::Warning("NPCSpawner has no pedestrian templates");
            _warnedNoTemplates = true;
            return nullptr;
        }
        const std::string& path = npcPrefabs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(npcPrefabs.size())))];
        npc = engine::Engine::Get().Instantiate(path, position, engine::Quaternion::identity());
        if (!npc) return nullptr;
        ++_created;
    }
    // On the mesh when there is one, at street level otherwise.
    nav::NavMeshAgent* agent = npc->GetComponent<nav::NavMeshAgent>();
    if (!agent || !agent->Warp(position)) npc->transform().SetPosition(position);
    // Placed and active before OnReturnedFromPool sets a destination. A newly made pedestrian gets
    // no such call, since its own OnStarted begins the walk.
    npc->SetActive(true);
    if (reused)
        if (NPCController* c = npc->GetComponent<NPCController>()) c->OnReturnedFromPool();
    return npc;
}

// Cheers and jumps carry over from earlier spells in the street, as the controller does not reset
// its counters on return. A destroyed pedestrian drops out of the tally.
NPCSpawner::Tally NPCSpawner::Count() const {
    Tally tally;
    auto add = [&tally](const engine::GameObject* npc) {
        if (!npc) return;
        if (const auto* agent = npc->GetComponent<nav::NavMeshAgent>(); agent && agent->distanceTravelled() > 0.0f) {
            ++tally.walked;
            tally.metres += agent->distanceTravelled();
        }
        if (const auto* c = npc->GetComponent<NPCController>()) {
            tally.cheered += c->cheers();
            tally.avoided += c->avoids();
        }
    };
    for (const auto& npc : _activeNPCs) add(npc.Get());
    for (const auto& npc : _npcPool) add(npc.Get());
    return tally;
}

} // namespace Orvanta
