#pragma once
#include "platform/engine/Event.h"

#include <string>
#include <vector>

// The player's profile, kept only in the preference store: name, coins, lifetime drift points, owned
// cars, the selected car, the online choice, the game type and the gameplay scene. Nothing is cached.
// Progress (coins, drift points, ownership, the selected car, the name) is saved to the store as it changes. Booleans are stored as 1 and 0 (only 1 reads as true).
// Coins and drift points saturate at the int range instead of wrapping; coins never go below 0. Main thread only.
class SK_API {
public:
    SK_API() = delete;

    // Raised after the store write, with no arguments.
    static inline engine::Event<> OnPlayerCoinsChanged; // AddCoins, ConsumeCoins
    static inline engine::Event<> OnPlayerNameChanged; // SetPlayerName

    static void SetPlayerName(const std::string& newPlayerName);
    static std::string GetPlayerName();

    static bool IsMultiplayer();
    // The same choice with another answer for a profile that has none stored (the gameplay scene's
    // wait for the room reads it with true).
    static bool IsMultiplayer(bool valueWhenAbsent);
    static void SetMultiplayer(bool state);

    // Ownership of a catalogue car is the presence of "<car name>Owned", whatever it holds. An index
    // outside the catalogue is ignored with a warning (and owns nothing).
    static void UnlockCar(int carIndex);
    static void UnlockAllCars();
    static void LockCar(int carIndex);
    static bool IsOwned(int carIndex);
    // The ownership keys of the owned cars, in catalogue order.
    static std::vector<std::string> GetUnlockedVehicles();

    // The selected car index, 0 when none is stored; a stored index outside the catalogue reads as the
    // nearest car in it, with a warning (the stored value is left as it is).
    static int GetVehicle();
    static void SetVehicle(int vehicleIndex);

    static void AddDriftPoints(int addedPoints);
    static int GetDriftPoints();

    // The balance; SK_Settings.startCurrency while none is stored (nothing is written then). A negative
    // balance (stored or start) reads as 0, with a warning.
    static int GetCoins();
    static void ConsumeCoins(int consume);
    static void AddCoins(int add);

    // Every race is free ride: stores 0 whatever it is given, and reads 0 whatever is stored.
    static void SetGameType(int gameTypeIndex);
    static int GetGameType();

    // Build index of the chosen gameplay scene: the first gameplay scene when none is stored, and
    // in place of a stored index that is not a gameplay scene's (with a warning).
    static void SetScene(int sceneIndex);
    static int GetScene();
};
