#pragma once
#include "platform/net/MessageInfo.h"

#include <string>

class SK_GameplayManager;
namespace engine {
class GameObject;
}
namespace net {
class NetworkView;
}

namespace online {

// The gameplay manager's online part: the local player's networked car and on-foot character, the
// registry of every player's car, and moving characters into and out of cars on every client through
// remote calls buffered in the room (a later joiner replays them in order and ends in the same state).
// A call is obeyed only from the player who owns the objects it names. Main thread only.
class OnlineSpawn {
public:
    static constexpr const char* kPlayerSpawnedCall = "NetworkPlayerSpawned";
    static constexpr const char* kEnterVehicleCall = "RPC_EnterVehicle";
    static constexpr const char* kExitVehicleCall = "RPC_ExitVehicle";
    static constexpr const char* kSetDrivingAnimationCall = "RPC_SetDrivingAnimation";
    static constexpr const char* kCharacterPrefix = "Prefabs/Characters/MainCharacter_";
    static constexpr const char* kDrivingPosition = "DrivingPosition";
    static constexpr float kSeatedScale = 0.3f;
    static constexpr float kBesideCarMetres = 2.0f;  // along the world's x axis
    static constexpr int kCharacterCount = 3;        // MainCharacter_1 .. _3

    // Fills the manager's seams (online spawn, entering and leaving, the offline car's sync removal).
    static void Install();
    // The manager's remote calls on its network view.
    static void RegisterRemoteCalls(net::NetworkView& managerView, SK_GameplayManager& manager);

    static void SpawnPlayerOnline(SK_GameplayManager& manager);
    static void SpawnPlayerCharacter(SK_GameplayManager& manager, int spawnIndex);
    static void EnterVehicle(SK_GameplayManager& manager);
    static void ExitVehicle(SK_GameplayManager& manager);
    static void RemoveCarSync(engine::GameObject& car);

    // Receivers (every client).
    static void ReceiveEnterVehicle(SK_GameplayManager& manager, int characterViewID, int carViewID);
    static void ReceiveExitVehicle(SK_GameplayManager& manager, int characterViewID, int carViewID);
    static void ReceiveSetDrivingAnimation(int characterViewID, bool isDriving);

    // The stored character number (1-based) and its template.
    static int CharacterNumber();
    static std::string CharacterPath(int number) { return kCharacterPrefix + std::to_string(number); }
    // Whether `info`'s sender owns the view (a call without a sender is this client's own).
    static bool SentByOwner(const net::NetworkView& view, const net::MessageInfo& info);
};

} // namespace online
