/*
 * Drives one race scene from start-up to the way out. A start routine applies the settings, waits
 * for the room or for the end of a frame, spawns the car by the offline or online path and then
 * marks the race as running; from then on the per-frame step counts time and orders the network
 * players. Finished drifts arrive through a static event, go into the profile and add to a sum
 * that pausing and finishing send to the web service. Quit, restart and the loss of the room or
 * connection credit the coins kept from a crash before the scene is left. Steps that belong to the
 * online part go through the optional hooks in seams.
 */
#include "core/SK_GameplayManager.h"

#include "core/SK_API.h"
#include "core/SK_Numbers.h"
#include "core/SK_OptionsManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_Settings.h"
#include "core/SK_UICanvasManager.h"
#include "core/SK_UIInformer.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Prefs.h"
#include "shell/AddressablesManager.h"
#include "shell/AdsManager.h"
#include "shell/RaceState.h"
#include "shell/SharedCanvas.h"
#include "shell/WebServiceClient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Banked plus pending points as a total order: a NaN sorts last instead of breaking the sort.
float SortKey(const engine::Ref<SK_PlayerManager>& player) {
    // A player whose object is gone counts as 0 points. NaN compares false in both directions, so
    // it would seem equal to every other key and break the ordering std::sort requires; as minus
    // infinity it lands behind even a score of 0.
    const float points = player ? player->SubTotalPoints() : 0.0f;
    return std::isnan(points) ? -std::numeric_limits<float>::infinity() : points;
}

} // namespace

SK_GameplayManager* SK_GameplayManager::Instance() {
    // Gives null when the search finds no manager, so callers test the result, as the HUD's pause
    // button does.
    if (!_instance) _instance = engine::Engine::FindFirst<SK_GameplayManager>();
    return _instance.Get();
}

// ---------------------------------------------------------------- lifecycle

void SK_GameplayManager::OnEnabled() {
    SK_Core::OnEnabled();
    // The event is static and outlives this object, while the handler holds `this`. The id is kept
    // so that OnDisabled can unsubscribe; otherwise a later drift would call into a manager that
    // is gone.
    _saveCoinsSubscription = SK_PlayerManager::OnDriftScoreAchieved.Subscribe(
        [this](SK_PlayerManager& player) { SaveCoins(player); });
}

void SK_GameplayManager::OnDisabled() {
    // A scene can be left in mid-race without FinishRace, so the running mark is cleared here as
    // well.
    Orvanta::RaceState::SetRunning(this, false);
    SK_PlayerManager::OnDriftScoreAchieved.Unsubscribe(_saveCoinsSubscription);
    _saveCoinsSubscription = 0;
    SK_Core::OnDisabled();
}

// The handle is kept so that ConnectionCheck can stop the start half-way.
void SK_GameplayManager::OnStarted() { _startRoutine = StartRoutine(SceneStart()); }

engine::Routine SK_GameplayManager::SceneStart() {
    const SK_Settings& settings = SK_Settings::Instance();
    engine::Time::SetTimeScale(settings.timeScale);
    audio::AudioListener::SetPause(false);

    const auto* view = GetComponent<net::NetworkView>();
    const net::Player* owner = view ? view->Owner() : nullptr;
    // The wait for the room applies when the network view has an active owner. Without a view, an
    // owner or multiplayer, the routine goes on at the end of the current frame.
    if (SK_API::IsMultiplayer(true) && owner && !owner->isInactive) {
        auto inRoom = [] { return net::Network::Client().InRoom(); };
        co_await engine::WaitUntil(inRoom);
    } else {
        co_await engine::WaitForEndOfFrame();
    }

    gameType = GameType::FreeRide;
    offlineMode = !SK_API::IsMultiplayer();
    // Runs beside this routine. It looks at the connection after 0.5 s, inside the 1 s wait below,
    // so a missing room stops the start before any car is spawned.
    if (!offlineMode) StartRoutine(ConnectionCheck());

    selectedPlayerCarIndex = SK_API::GetVehicle();
    audio::AudioListener::SetVolume(SK_OptionsManager::GetMasterVolume());
    // Replaces the -1 of a race not yet set up. The value stays 0 until StartRace lets OnFrame add
    // to it.
    currentTimer = 0.0f;

    co_await engine::WaitForSeconds(1.0f);

    if (offlineMode) SpawnPlayerOffline();
    else SpawnPlayerOnline();
    // The buttons follow the connection itself, not offlineMode.
    ShowVehicleButtons(net::Network::Client().IsConnected());
    // Comes after the spawn because StartRace registers currentPlayerCar with the vehicle scene
    // manager; it skips that step when there is no car.
    StartRace();

    Orvanta::AdsManager& ads = Orvanta::AdsManager::Instance();
    ads.HideBanner();
    ads.ShowBanner(services::AdPosition::Top);
    // Ends the loading state that the menu's LoadScene or RestartRace set, now that the car and
    // the race are in place.
    SetSceneLoading(false);
}

// Looks once, half a second into an online start, and ends without effect when the client is ready
// and in a room. Otherwise it returns to the main menu, disconnects voice, stops the start routine
// and disables this manager.
engine::Routine SK_GameplayManager::ConnectionCheck() {
    co_await engine::WaitForSeconds(0.5f);
    const net::Client& client = net::Network::Client();
    if (client.IsConnectedAndReady()) {
        if (client.InRoom()) co_return;
        engine::Log::Error("Not in a room! Returning back to the lobby...");
        SetSceneLoading(true);
        LoadMainMenu();
    } else {
        engine::Log::Error("Not connected to the server! Returning back to the lobby...");
        LoadMainMenu();
        SetSceneLoading(true);
    }
    DisconnectVoice();
    // The start must not go on to spawn a car for a room that is not there.
    StopRoutine(_startRoutine);
    SetEnabled(false);
}

void SK_GameplayManager::OnFrame() {
    // Before StartRace and after FinishRace nothing is timed or sorted, so currentTimer keeps the
    // time at which the race ended.
    if (!raceStarted) return;
    currentTimer += engine::Time::deltaTime();
    // Players who are gone leave the ordered list here, but the map keeps them. The size test
    // below therefore counts the players registered so far, not those still present.
    std::erase_if(allNetworkPlayersInOrder, [](const engine::Ref<SK_PlayerManager>& p) { return !p; });
    if (allNetworkPlayers.size() >= 2) SortPlayers();
}

void SK_GameplayManager::SortPlayers() {
    // Each key is read once rather than at every comparison; the sort sees the same comparisons as
    // it would over the players themselves, so it leaves them, ties too, in the same order.
    std::vector<engine::Ref<SK_PlayerManager>>& players = allNetworkPlayersInOrder;
    // Keys of 120, 300 and NaN at places 0, 1 and 2 sort to 300, 120 and minus infinity, so the
    // handles are then taken from places 1, 0 and 2.
    _sortEntries.clear();
    for (std::size_t i = 0; i < players.size(); ++i) _sortEntries.push_back({SortKey(players[i]), i});
    std::sort(_sortEntries.begin(), _sortEntries.end(), [](const SortEntry& a, const SortEntry& b) { return a.key > b.key; });
    _sorted.clear();
    // Every index occurs once among the entries, so no handle is moved out twice.
    for (const SortEntry& entry : _sortEntries) _sorted.push_back(std::move(players[entry.index]));
    // After the swap _sorted holds the old storage with its moved-from handles. Clearing it drops
    // those but keeps the capacity for the next frame.
    players.swap(_sorted);
    _sorted.clear();
}

// ---------------------------------------------------------------- spawning and the race

void SK_GameplayManager::SpawnPlayerOffline() {
    engine::Log::Info("Spawning player");
    // An index without a catalogue entry ends the spawn; it is not clamped to another car, as the
    // menu's SpawnPlayer does.
    const SK_PlayerCars::SelectablePlayerCars* entry = SK_PlayerCars::Instance().At(selectedPlayerCarIndex);
    if (!entry) {
        engine::Log::Error("No car " + std::to_string(selectedPlayerCarIndex) + " in the catalogue to spawn");
        return;
    }
    // An empty list and a first point whose object is gone are treated alike: both give null and
    // end in the error below.
    const engine::Transform* spawn = spawnPoints.empty() ? nullptr : spawnPoints.front().Get();
    if (!spawn) {
        engine::Log::Error("The gameplay scene has no spawn point");
        return;
    }
    carkit::CarController* car = carkit::VehicleSceneManager::SpawnVehicle(entry->car, spawn->position(),
                                                                         spawn->rotation(), true, true, true);
    if (!car) return;
    engine::GameObject& carObject = car->gameObject();
    currentPlayerCar = carObject.GetComponent<SK_PlayerManager>();
    if (!currentPlayerCar) {
        engine::Log::Error("The car " + entry->car + " carries no SK_PlayerManager");
        return;
    }
    // An offline car has nobody to synchronise with, so its network view and, through the hook,
    // its synchronisation component are removed as part of the spawn.
    if (auto* view = carObject.GetComponent<net::NetworkView>()) engine::Engine::Destroy(view);
    if (seams.removeCarSync) seams.removeCarSync(carObject);

    OnPlayerSpawned.Raise(*currentPlayerCar);
    if (carkit::VehicleLights* lights = car->lights()) lights->lowBeamHeadLightsOn = isNight;
    if (_leaderboardButton) _leaderboardButton->SetActive(false);
}

void SK_GameplayManager::SpawnPlayerOnline() {
    if (seams.spawnPlayerOnline) seams.spawnPlayerOnline(*this);
    else engine::Log::Warning("Online spawn is not available in this build");
}

void SK_GameplayManager::NetworkPlayerSpawned(int viewID) {
    // Ignoring a known id keeps the map and the ordered list in step, with one entry in each per
    // car. An id whose view is not found is not recorded, so a later call can still register it.
    if (allNetworkPlayers.contains(viewID)) return;
    const net::NetworkView* view = net::NetworkView::Find(viewID);
    if (!view) return;
    engine::Ref<SK_PlayerManager> player = view->GetComponent<SK_PlayerManager>();
    // A view without a scorer gives an empty handle: the next frame of a running race drops it
    // from the ordered list, while the map keeps the id.
    allNetworkPlayers.emplace(viewID, player);
    allNetworkPlayersInOrder.push_back(player);
}

void SK_GameplayManager::EnterVehicle() {
    if (seams.enterVehicle) seams.enterVehicle(*this);
}

void SK_GameplayManager::ExitVehicle() {
    if (seams.exitVehicle) seams.exitVehicle(*this);
}

void SK_GameplayManager::ShowVehicleButtons(bool shown) const {
    SK_UICanvasManager* hud = SK_UICanvasManager::Instance();
    if (!hud) return;
    if (hud->_enterVehicleButton) hud->_enterVehicleButton->gameObject().SetActive(shown);
    if (hud->_exitVehicleButton) hud->_exitVehicleButton->gameObject().SetActive(shown);
}

void SK_GameplayManager::StartRace() {
    engine::Log::Info("Race Started");
    // Subscribers are told before raceStarted and the running mark are set, so a handler that
    // reads either still sees the state before the start.
    OnRaceStarted.Raise();
    if (currentPlayerCar) {
        if (carkit::CarController* car = currentPlayerCar->CarController())
            carkit::VehicleSceneManager::GetOrCreate().RegisterPlayerVehicle(*car, true, true);
    }
    raceStarted = true;
    Orvanta::RaceState::SetRunning(this, true);
}

void SK_GameplayManager::FinishRace() {
    engine::Log::Info("Race Completed");
    raceStarted = false;
    Orvanta::RaceState::SetRunning(this, false);
    if (SK_PlayerManager* player = currentPlayerCar.Get()) {
        // Control and scoring are switched off before the pending values are read and credited.
        if (carkit::CarController* car = player->CarController()) car->canControl = false;
        player->canScore = false;
        const int coins = SK_Numbers::Credit(player->currentDriftCoins);
        const int points = SK_Numbers::Credit(player->currentDriftPoints);
        SK_API::AddCoins(coins);
        SK_API::AddDriftPoints(points);
        // The same whole amounts join the car's credited totals before the event, so
        // OnRaceFinished handlers already see them.
        player->creditedDriftCoins += coins;
        player->creditedDriftPoints += points;
        OnRaceFinished.Raise(*player);
        // Credited with the rest of the pending coins just now.
        (void)player->TakeCoinsKeptAfterCrash();
    }
    UploadLeaderboardSum();
}

// ---------------------------------------------------------------- banking and the leaderboard

void SK_GameplayManager::SaveCoins(SK_PlayerManager& /*Player*/) {
    // Only the local car banks; its pending values are still set while the event runs.
    SK_PlayerManager* player = currentPlayerCar.Get();
    if (!player) return;
    // The sum takes the value with its fraction, while the profile gets whole numbers. Two drifts
    // of 10.5 points add 21 to the sum.
    DrifintPointsForLeaderboard += player->currentDriftPoints;
    SK_API::AddCoins(SK_Numbers::Credit(player->currentDriftCoins));
    SK_API::AddDriftPoints(SK_Numbers::Credit(player->currentDriftPoints));
}

void SK_GameplayManager::CreditCoinsKeptAfterCrash() {
    SK_PlayerManager* player = currentPlayerCar.Get();
    if (!player) return;
    const int coins = SK_Numbers::Credit(player->TakeCoinsKeptAfterCrash());
    // With nothing to credit, the profile and the car's credited total both stay untouched.
    if (coins <= 0) return;
    SK_API::AddCoins(coins);
    player->creditedDriftCoins += coins;
}

void SK_GameplayManager::UploadLeaderboardSum() {
    // The sum is lowered only once the service reports success, so a second upload started
    // meanwhile would send the same points again. The request is noted instead, and
    // UpdateLeaderboard answers it when it ends.
    if (leaderboardUploadInFlight()) {
        _sumUploadWanted = true;
        return;
    }
    _sumUploadWanted = false;
    // Nothing owed, nothing sent.
    const int points = SK_Numbers::Credit(DrifintPointsForLeaderboard);
    if (points > 0) _sumUpload = StartRoutine(UpdateLeaderboard(points, true));
}

engine::Routine SK_GameplayManager::UpdateLeaderboard(int points, bool fromSum) {
    // The flag is shared with the callback, which can then still write to it if it is called after
    // this routine has been stopped.
    auto succeeded = std::make_shared<bool>(false);
    std::function<void(bool)> onDone = [succeeded](bool success) { *succeeded = success; };
    engine::Routine upload = seams.uploadPoints ? seams.uploadPoints(points, onDone)
                                                : Orvanta::WebServiceClient::RegisterPoints(points, onDone);
    co_await upload;
    // Points sent by Quit come straight from the car's pending drift and not from the sum, so
    // there is nothing to subtract.
    if (!fromSum) co_return;
    // Only what was sent leaves the sum: drifts banked meanwhile go with the next upload.
    if (*succeeded) DrifintPointsForLeaderboard -= static_cast<float>(points);
    // A trigger that came meanwhile sends the remainder, when there is one.
    const bool wanted = _sumUploadWanted;
    // If 500 points were sent and 120 banked meanwhile, success leaves 120 for the next upload; a
    // failure leaves all 620. Without a noted request the remainder waits for the next trigger.
    _sumUploadWanted = false;
    const int remainder = SK_Numbers::Credit(DrifintPointsForLeaderboard);
    // Starts the routine directly: this one still counts as in flight until it returns, so
    // UploadLeaderboardSum would merely note the request again.
    if (wanted && remainder > 0) _sumUpload = StartRoutine(UpdateLeaderboard(remainder, true));
}

// ---------------------------------------------------------------- pause, quit, restart

void SK_GameplayManager::Pause() {
    // The HUD's pause and resume buttons both arrive here, so one call pauses and the next
    // resumes, and each of them triggers an upload.
    paused = !paused;
    engine::Log::Info(paused ? "Paused" : "Resumed");
    OnRacePaused.Raise(paused);
    UploadLeaderboardSum();
}

void SK_GameplayManager::Quit() {
    engine::Log::Info("Quitting");
    Orvanta::AdsManager& ads = Orvanta::AdsManager::Instance();
    ads.HideBanner();
    ads.ShowInterstitial();
    // Done ahead of the branch, so the offline and the online way out both credit the coins.
    CreditCoinsKeptAfterCrash();
    if (offlineMode) {
        LoadMainMenu();
        return;
    }
    // The online way out does not load the menu here: the OnRoomLeft and OnDisconnected handlers
    // return to level 0.
    net::Client& client = net::Network::Client();
    (void)client.LeaveRoom(true);
    client.Disconnect();
    DisconnectVoice();
    // The points of a drift still open are not in the sum yet, so they are sent on their own.
    const float pending = currentPlayerCar ? currentPlayerCar->currentDriftPoints : 0.0f;
    if (const int points = SK_Numbers::Credit(pending); points > 0) StartRoutine(UpdateLeaderboard(points, false));
}

void SK_GameplayManager::RestartRace() {
    engine::Log::Info("Restarting");
    CreditCoinsKeptAfterCrash();
    // Loading the active scene again by its build index starts everything afresh with a new
    // manager. The coins are credited first because the car goes with the old scene.
    engine::Engine& running = engine::Engine::Get();
    running.LoadScene(running.GetActiveScene().buildIndex());
    DisconnectVoice();
    SetSceneLoading(true);
}

void SK_GameplayManager::OnRoomLeft() {
    CreditCoinsKeptAfterCrash();
    net::Network::Client().LoadLevel(0);
}

void SK_GameplayManager::OnDisconnected(net::DisconnectCause cause) {
    // The lobby that tells of a lost service lives in the menu: the race says so itself.
    if (cause != net::DisconnectCause::ClientRequested)
        if (SK_UIInformer* informer = SK_UIInformer::Instance.Get())
            informer->Info("DISCONNECTED. REASON: " + std::string(net::ToString(cause)));
    CreditCoinsKeptAfterCrash();
    net::Network::Client().LoadLevel(0);
    DisconnectVoice();
}

// ---------------------------------------------------------------- services

void SK_GameplayManager::DisconnectVoice() {
    if (seams.disconnectVoice) seams.disconnectVoice();
}

void SK_GameplayManager::SetSceneLoading(bool loading) {
    if (Orvanta::SharedCanvas* canvas = Orvanta::SharedCanvas::Instance()) canvas->SetSceneLoading(loading);
}

void SK_GameplayManager::LoadMainMenu() {
    // The main menu is reached through the address loader here, while the network handlers above
    // load level 0 through the client.
    if (Orvanta::AddressablesManager* loader = Orvanta::AddressablesManager::Instance()) loader->LoadMainScene();
    else engine::Log::Error("No address loader to return to the main menu with");
}
