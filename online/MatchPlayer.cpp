/*
 * On the device that owns this match player, creates a networked character and car, then points
 * the link components on both back at this object. Spawning must come before linking, because
 * linking reads the references that spawning stored. Each half stands alone: a car that cannot be
 * made does not stop the character from being linked.
 */
#include "online/MatchPlayer.h"

#include "core/PlayerCharacter.h"
#include "core/SK_API.h"
#include "core/SK_PlayerCars.h"
#include "online/NetworkObjectPolicy.h"
#include "online/OnlineSpawn.h"
#include "platform/carkit/CarController.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"

namespace Orvanta {

void MatchPlayer::OnStarted() {
    const auto* view = GetComponent<net::NetworkView>();
    // Without the ownership test every device holding a copy of this object would create its own
    // character and car for the same player.
    if (!view || !view->IsMine()) return;
    SpawnPlayerAssets();
    LinkPlayerAssets();
}

std::string MatchPlayer::CharacterPath() const {
    if (!characterResource.empty()) return characterResource;
    return online::OnlineSpawn::CharacterPath(online::OnlineSpawn::CharacterNumber());
}

std::string MatchPlayer::CarPath() const {
    if (!carResource.empty()) return carResource;
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    const SK_PlayerCars::SelectablePlayerCars* entry = catalogue.At(catalogue.ClampIndex(SK_API::GetVehicle(), "Selected car index"));
    // A missing catalogue entry becomes an empty path. AllowedPath refuses it, so Spawn logs an
    // error and returns null instead of asking the network client for a nameless object.
    return entry ? entry->car : std::string();
}

engine::GameObject* MatchPlayer::Spawn(const std::string& resourcePath) {
    // The other players make only these; anything else would exist on this device alone.
    if (!online::NetworkObjectPolicy::AllowedPath(resourcePath)) {
        engine::Log::Error("MatchPlayer: \"" + resourcePath + "\" is not a networked object players may create");
        return nullptr;
    }
    // Made by the device that owns this match player, so they belong to its owner from the start.
    return net::Network::Client().Instantiate(resourcePath, engine::Vector3::zero(), engine::Quaternion::identity(), 0);
}

void MatchPlayer::SpawnPlayerAssets() {
    // The references are stored only on success; after a failure they keep what they held before.
    if (engine::GameObject* made = Spawn(CharacterPath())) {
        _character = made;
        _characterController = made->GetComponent<character::ThirdPersonController>();
    }
    if (engine::GameObject* made = Spawn(CarPath())) {
        _car = made;
        _carController = made->GetComponent<carkit::CarController>();
    }
}

void MatchPlayer::LinkPlayerAssets() {
    if (engine::GameObject* made = _character.Get()) {
        if (auto* link = made->GetComponent<PlayerCharacter>())
            link->AssignMatchPlayer(this);
        else
            engine::Log::Warning("MatchPlayer: " + made->name() + " has no PlayerCharacter to link");
    }
    if (engine::GameObject* made = _car.Get()) {
        if (auto* link = made->GetComponent<PlayerVehicle>())
            link->AssignMatchPlayer(this);
        else
            engine::Log::Warning("MatchPlayer: " + made->name() + " has no PlayerVehicle to link");
    }
}

} // namespace Orvanta
