/*
 * Narrows trigger entries down to a player's car, by the tag on the root object and a
 * SK_PlayerManager found upwards from the collider, and moves that car to the first spawn point,
 * taking over its position and rotation.
 */
#include "core/SK_CheckOutOfBounds.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void SK_CheckOutOfBounds::OnTriggerEnter(engine::Component& otherCollider) {
    engine::GameObject& object = otherCollider.gameObject();
    if (!object.transform().root().gameObject().CompareTag("Player")) return;
    // On-foot characters carry no scorer and stay where they are.
    auto* player = object.GetComponentInParent<SK_PlayerManager>();
    if (!player) return;
    SK_GameplayManager* manager = SK_GameplayManager::Instance();
    // The empty test has to come before front(), which is undefined on an empty vector.
    if (!manager || manager->spawnPoints.empty() || !manager->spawnPoints.front()) {
        engine::Log::Warning("[SK_CheckOutOfBounds] No spawn point to return the car to.");
        return;
    }
    carkit::CarController* car = player->CarController();
    if (!car) return;
    const engine::Transform& spawn = *manager->spawnPoints.front();
    carkit::VehicleSceneManager::Transport(*car, spawn.position(), spawn.rotation());
}
