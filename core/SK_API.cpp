/*
 * Reads and writes each profile value straight through the preference store under fixed string
 * keys, so the calls share their state only there. Progress setters write, then commit, then raise
 * their event where there is one, so a listener that reads the value back gets the new one. Car
 * ownership goes through a key built from the catalogue name. Coin changes start from GetCoins and
 * so take over its fallback and its floor of 0.
 */
#include "core/SK_API.h"

#include "core/SK_PlayerCars.h"
#include "core/SK_Settings.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "shell/Constants.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

constexpr const char* kPlayerName = "PlayerName";
constexpr const char* kCurrency = "Currency";
constexpr const char* kDriftPoints = "DriftPoints";
constexpr const char* kPlayerVehicle = "PlayerVehicle";
constexpr const char* kMultiplayer = "Multiplayer";
constexpr const char* kGameType = "GameType";
constexpr const char* kScene = "Scene";
constexpr const char* kOwnedSuffix = "Owned";

// Adds in 64 bits and clamps before narrowing: INT_MAX plus 1000 gives INT_MAX instead of a signed
// overflow. The second operand is 64-bit because ConsumeCoins passes a negated int, and the
// negation of INT_MIN does not fit in an int.
int SaturatingAdd(int a, std::int64_t b) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
}

// The ownership key of a catalogue car; empty (logged) for an index outside the catalogue.
std::string OwnershipKey(int carIndex, std::string_view operation) {
    const auto* entry = SK_PlayerCars::Instance().At(carIndex);
    // A nameless entry is refused too: its key would be the bare suffix "Owned", shared by every
    // nameless car.
    if (!entry || entry->CarName().empty()) {
        engine::Log::Warning(fmt::format("SK_API.{}: car index {} is not in the car catalogue ({} cars); ignored",
                                         operation, carIndex, SK_PlayerCars::Instance().Count()));
        return {};
    }
    return std::string(entry->CarName()) + kOwnedSuffix;
}

// Progress is durable as soon as it happens, so a crash or a kill loses none; the store logs a failed save
// and tries again with the next.
void Commit() { (void)prefs::Prefs::Save(); }

} // namespace

void SK_API::SetPlayerName(const std::string& newPlayerName) {
    prefs::Prefs::SetString(kPlayerName, newPlayerName);
    Commit();
    OnPlayerNameChanged.Raise();
}

std::string SK_API::GetPlayerName() { return prefs::Prefs::GetString(kPlayerName, ""); }

// With no stored choice the player counts as offline.
bool SK_API::IsMultiplayer() { return IsMultiplayer(false); }

bool SK_API::IsMultiplayer(bool valueWhenAbsent) {
    return prefs::Prefs::GetInt(kMultiplayer, valueWhenAbsent ? 1 : 0) == 1;
}

// Not followed by Commit, unlike the progress setters, so the choice is not saved at this point.
void SK_API::SetMultiplayer(bool state) { prefs::Prefs::SetInt(kMultiplayer, state ? 1 : 0); }

void SK_API::UnlockCar(int carIndex) {
    std::string key = OwnershipKey(carIndex, "UnlockCar");
    if (key.empty()) return;
    prefs::Prefs::SetInt(key, 1);
    Commit();
}

void SK_API::UnlockAllCars() {
    const auto& cars = SK_PlayerCars::Instance();
    // Nameless entries are passed over here so that UnlockCar does not log a warning for them.
    // Each unlocked car commits on its own.
    for (int i = 0; i < cars.Count(); ++i)
        if (!cars.At(i)->CarName().empty()) UnlockCar(i);
}

void SK_API::LockCar(int carIndex) {
    std::string key = OwnershipKey(carIndex, "LockCar");
    // A car that is not owned returns early, which spares a save that would change nothing.
    if (key.empty() || !prefs::Prefs::HasKey(key)) return;
    // The key has to go: IsOwned tests its presence, so a stored 0 would still count as owned.
    prefs::Prefs::DeleteKey(key);
    Commit();
}

bool SK_API::IsOwned(int carIndex) {
    std::string key = OwnershipKey(carIndex, "IsOwned");
    return !key.empty() && prefs::Prefs::HasKey(key);
}

std::vector<std::string> SK_API::GetUnlockedVehicles() {
    std::vector<std::string> keys;
    const auto& cars = SK_PlayerCars::Instance();
    for (const auto& entry : cars.playerCars) {
        if (entry.CarName().empty()) continue;
        std::string key = std::string(entry.CarName()) + kOwnedSuffix;
        if (prefs::Prefs::HasKey(key)) keys.push_back(std::move(key));
    }
    return keys;
}

int SK_API::GetVehicle() {
    return SK_PlayerCars::Instance().ClampIndex(prefs::Prefs::GetInt(kPlayerVehicle, 0), "Stored car index");
}

void SK_API::SetVehicle(int vehicleIndex) {
    // Stored without a range check; GetVehicle clamps the index when it is read.
    prefs::Prefs::SetInt(kPlayerVehicle, vehicleIndex);
    Commit();
}

void SK_API::AddDriftPoints(int addedPoints) {
    prefs::Prefs::SetInt(kDriftPoints, SaturatingAdd(GetDriftPoints(), addedPoints));
    Commit();
}

int SK_API::GetDriftPoints() { return prefs::Prefs::GetInt(kDriftPoints, 0); }

int SK_API::GetCoins() {
    // Only chooses the wording of the warning below; the fallback itself comes from the default
    // passed to GetInt.
    const bool stored = prefs::Prefs::HasKey(kCurrency);
    const int coins = prefs::Prefs::GetInt(kCurrency, SK_Settings::Instance().startCurrency);
    if (coins >= 0) return coins;
    // Said once per value: the balance is read every frame the HUD shows it.
    static int warnedFor = 0;
    // The exchange keeps the latest bad value and returns the one before it: a balance that stays
    // at -50 is logged once, and a later -80 is logged again. Starting from 0 works because only
    // negative values get this far.
    if (std::exchange(warnedFor, coins) != coins)
        engine::Log::Warning(fmt::format("{} {} is negative; 0 coins are used",
                                         stored ? "The stored coin balance" : "SK_Settings.startCurrency", coins));
    return 0;
}

void SK_API::ConsumeCoins(int consume) {
    // Spending more than the balance empties it: 300 coins less 500 gives -200, stored as 0.
    // Nothing tells the caller of the shortfall, so whether the player can pay has to be checked
    // before the call.
    prefs::Prefs::SetInt(kCurrency, std::max(0, SaturatingAdd(GetCoins(), -std::int64_t{consume})));
    Commit();
    OnPlayerCoinsChanged.Raise();
}

void SK_API::AddCoins(int add) {
    prefs::Prefs::SetInt(kCurrency, std::max(0, SaturatingAdd(GetCoins(), add)));
    Commit();
    OnPlayerCoinsChanged.Raise();
}

void SK_API::SetGameType(int /*gameTypeIndex*/) { prefs::Prefs::SetInt(kGameType, 0); }

int SK_API::GetGameType() { return 0; }

void SK_API::SetScene(int sceneIndex) { prefs::Prefs::SetInt(kScene, sceneIndex); }

int SK_API::GetScene() {
    // Build indices 0 and 1 are the first scene and the main menu; gameplay scenes start at 2.
    const int first = Orvanta::Constants::SceneIndex::GAMEPLAY_SCENE;
    if (!prefs::Prefs::HasKey(kScene)) return first;
    const int stored = prefs::Prefs::GetInt(kScene, first);
    // Only the lower bound is tested; an index past the last scene is returned as it is.
    if (stored >= first) return stored;
    engine::Log::Warning(fmt::format("Stored scene {} is not a gameplay scene; using {}", stored, first));
    return first;
}
