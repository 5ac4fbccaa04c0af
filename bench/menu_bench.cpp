// One frame of the main menu with the showroom built (every catalogue car spawned, one shown), its stat
// bars easing and its labels set, physics included (goal: under 1 ms per frame on one core); and the
// same with the player stepping to the next car every frame; and with the garage open on its paint panel.
#include "core/SK_API.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_ModHandler.h"
#include "core/SK_PlayerManager.h"
#include "core/SK_PlayerCars.h"
#include "game/GameScenes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/json/SettingsAssets.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "shell/UserPrefsManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

void RunMenu(benchmark::State& state, bool stepEveryFrame, bool inGarage = false) {
    engine::Log::SetConsoleEnabled(false);
    prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
    json::SettingsAssets::SetDirectory(DS_GAME_ASSETS);
    auto engine = std::make_unique<engine::Engine>();
    auto world = std::make_unique<physics::PhysicsWorld>();
    Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer bench");
    SK_API::SetPlayerName("Bench");
    game::RegisterGameContent();
    engine->LoadScene(game::MainMenuIndex);
    for (int i = 0; i < 120; ++i) engine->RunFrame(kFrameSeconds); // the shown car settles on the floor
    SK_MainMenuManager* menu = SK_MainMenuManager::Instance();
    const std::size_t cars = SK_PlayerCars::Instance().playerCars.size();
    if (!menu || cars == 0 || menu->instantiatedPlayerCars.size() != cars) {
        state.SkipWithError("the showroom was not built");
        return;
    }
    if (inGarage) {
        menu->OpenMenu(menu->carSelectMenu.Get());
        SK_ModHandler* garage = SK_ModHandler::Instance();
        if (!garage) {
            state.SkipWithError("the garage was not built");
            return;
        }
        garage->ChooseClass(garage->colorClass.Get());
    }
    for (auto _ : state) {
        if (stepEveryFrame) menu->SelectNext();
        engine->RunFrame(kFrameSeconds);
    }
    state.counters["showroomCars"] = static_cast<double>(cars);
    if (!menu->currentPlayerCar) state.SkipWithError("no car is shown");

    engine.reset();
    world.reset();
    // The settings assets stay loaded: the ground table keeps a pointer to its asset for the run.
    prefs::Prefs::Use(nullptr);
}

void BM_MainMenuFrame(benchmark::State& state) { RunMenu(state, false); }
void BM_MainMenuFrameSteppingCars(benchmark::State& state) { RunMenu(state, true); }
void BM_MainMenuFrameGarageOpen(benchmark::State& state) { RunMenu(state, false, true); }

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrameSteppingCars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrameGarageOpen)->Unit(benchmark::kMicrosecond);

} // namespace
