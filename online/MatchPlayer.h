#pragma once
#include "core/PlayerVehicle.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <string>

namespace carkit {
class CarController;
}
namespace character {
class ThirdPersonController;
}
namespace engine {
class GameObject;
}

namespace Orvanta {

// A player's record in a match, on an object with a network view: on the device that owns it, it
// creates the player's on-foot character and car as networked objects at the origin and links both to
// itself, so that the older drift scorer on the car adds to `Coins` and the character to
// `DriftingCoins`. Only paths other players may create are made (player cars and on-foot
// characters). Nothing in the game makes one. Main thread only.
class MatchPlayer final : public engine::Script, public PlayerVehicle::MatchPlayerLink {
public:
    // The templates made; empty: the player's stored character and selected car.
    std::string characterResource;
    std::string carResource;

    int DriftingCoins() const override { return _driftingCoins; }
    void SetDriftingCoins(int coins) override { _driftingCoins = coins; }
    int Coins() const override { return _coins; }
    void SetCoins(int coins) override { _coins = coins; }

    // Makes the character and the car (each skipped with an error when it cannot be made).
    void SpawnPlayerAssets();
    // Links the character's PlayerCharacter and the car's PlayerVehicle to this match player; a model
    // without one is left unlinked with a warning.
    void LinkPlayerAssets();

    engine::GameObject* character() const { return _character.Get(); }
    engine::GameObject* car() const { return _car.Get(); }

protected:
    void OnStarted() override;

private:
    engine::GameObject* Spawn(const std::string& resourcePath);
    std::string CharacterPath() const;
    std::string CarPath() const;

    engine::Ref<engine::GameObject> _character;
    engine::Ref<engine::GameObject> _car;
    engine::Ref<carkit::CarController> _carController;
    engine::Ref<character::ThirdPersonController> _characterController;
    int _driftingCoins = 0;
    int _coins = 0;
};

} // namespace Orvanta
