#pragma once
#include "core/SK_Core.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

#include <functional>
#include <map>
#include <vector>

class SK_PlayerManager;

// Runs one gameplay scene: time and sound, the online or offline choice, the player's car, the race
// and its timer, the ordering of the network players, banking every finished drift into the profile
// and the leaderboard sum, uploading that sum, pause, quit and restart, and the loss of the room or
// the connection. One per gameplay scene, on an object with the network view its remote calls use.
// Main thread only.
class SK_GameplayManager : public SK_Core {
public:
    enum class GameType { FreeRide = 0, Time = 1 };

    // The manager of the loaded scenes, found on first use and again once the cached one is gone.
    static SK_GameplayManager* Instance();

    // ---- run-time state (scene data marked)
    engine::Ref<SK_PlayerManager> currentPlayerCar;
    engine::Ref<engine::Component> currentPlayerCharacter;  // the on-foot character's controller (online)
    int selectedPlayerCarIndex = 0;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;  // scene data; 0 is the offline spawn
    bool offlineMode = false;
    GameType gameType = GameType::FreeRide;
    bool raceStarted = false;
    bool paused = false;
    float currentTimer = -1.0f;  // s: -1 until the race is set up, then counting up from 0
    bool isNight = false;        // scene data: the spawned car's low beams follow it
    // Banked drift points not yet registered with the web service.
    float DrifintPointsForLeaderboard = 0.0f;
    // Every network player's scorer, highest banked plus pending points first.
    std::vector<engine::Ref<SK_PlayerManager>> allNetworkPlayersInOrder;
    // Network view id of each network player's car; departed players stay.
    std::map<int, engine::Ref<SK_PlayerManager>> allNetworkPlayers;
    // Scene data, switched by the spawns and by entering and leaving the car.
    engine::Ref<engine::GameObject> _vehicleCanvas, _characterCanvas, _leaderboardButton;
    engine::Ref<engine::GameObject> _vehicleCamera, _characterCamera, _characterFollowCamera;

    // ---- events, raised only with subscribers
    static inline engine::Event<SK_PlayerManager&> OnPlayerSpawned;
    static inline engine::Event<> OnRaceStarted;
    static inline engine::Event<bool> OnRacePaused;                // the new paused state
    static inline engine::Event<SK_PlayerManager&> OnRaceFinished;  // FinishRace only

    // ---- operations
    // Banks the local car's pending drift (the handler of SK_PlayerManager::OnDriftScoreAchieved).
    void SaveCoins(SK_PlayerManager& Player);
    void FinishRace();
    // Flips `paused` and uploads the leaderboard sum; time keeps running.
    void Pause();
    void Quit();
    void RestartRace();
    void SpawnPlayerOffline();
    // The online spawn, the network player registry and the vehicle entry are the online part's.
    void SpawnPlayerOnline();
    void NetworkPlayerSpawned(int viewID);
    void EnterVehicle();
    void ExitVehicle();

    // An upload of the leaderboard sum is under way (at most one at a time).
    bool leaderboardUploadInFlight() const { return _sumUpload.IsRunning(); }

    // ---- what later parts of the game plug in; each does nothing until set
    struct Seams {
        // Sends points to the web service and reports success; unset, the web service client does.
        std::function<engine::Routine(int points, std::function<void(bool success)> onDone)> uploadPoints;
        // Voice chat: disconnects the voice client.
        std::function<void()> disconnectVoice;
        // The offline car loses its car synchronisation component.
        std::function<void(engine::GameObject& car)> removeCarSync;
        // The online spawn (car, character, remote calls); the start routine calls it when online.
        std::function<void(SK_GameplayManager& manager)> spawnPlayerOnline;
        std::function<void(SK_GameplayManager& manager)> enterVehicle;
        std::function<void(SK_GameplayManager& manager)> exitVehicle;
    };
    static inline Seams seams;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnRoomLeft() override;
    void OnDisconnected(net::DisconnectCause cause) override;

private:
    // A player's place in the frame's sort: its banked plus pending points and where it stood.
    struct SortEntry {
        float key;
        std::size_t index;
    };
    void SortPlayers();
    engine::Routine SceneStart();
    engine::Routine ConnectionCheck();
    void StartRace();
    void ShowVehicleButtons(bool shown) const;
    // Sum uploads: one in flight; a trigger meanwhile sends what remains once it is done.
    void UploadLeaderboardSum();
    // Coins a crash left pending are credited when the race ends or the player leaves it.
    void CreditCoinsKeptAfterCrash();
    engine::Routine UpdateLeaderboard(int points, bool fromSum);
    static void DisconnectVoice();
    static void SetSceneLoading(bool loading);
    static void LoadMainMenu();

    static inline engine::Ref<SK_GameplayManager> _instance;
    int _saveCoinsSubscription = 0;
    engine::RoutineHandle _startRoutine;
    engine::RoutineHandle _sumUpload;
    bool _sumUploadWanted = false;
    std::vector<SortEntry> _sortEntries;                  // kept between frames for their room
    std::vector<engine::Ref<SK_PlayerManager>> _sorted;
};
