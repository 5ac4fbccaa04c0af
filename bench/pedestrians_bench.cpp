// The gameplay scene's pedestrians: building the streets' navigation mesh at scene load (goal: under
// 200 ms), and a frame of ten pedestrians walking it around a moving player (goal: under 50 us).
#include "core/NPCSpawner.h"
#include "game/GameScenes.h"
#include "game/GameplayScene.h"
#include "game/Pedestrians.h"
#include "game/PlayerCars.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/json/SettingsAssets.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// Writes the two JSON files and returns their folder. The settings file is an empty object, and
// the catalogue gets one entry of price 0 per car model. Whether a comma is needed is read off the
// text built so far: it still ends in '[' before the first entry, so that one gets none and later
// ones do. Each ofstream is a temporary that closes at its semicolon, so both files are complete
// on return.
std::filesystem::path WriteAssets() {
    const auto dir = std::filesystem::temp_directory_path() / "ds-pedestrians-bench-assets";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "SK_Settings.json") << "{}";
    std::string cars = R"({"playerCars":[)";
    for (const auto& model : game::PlayerCars::Models())
        cars += std::string(cars.back() == '[' ? "" : ",") + R"({"car":")" +
                std::string(game::PlayerCars::kTemplatePrefix) + model.name + R"(","price":0})";
    std::ofstream(dir / "SK_PlayerCars.json") << cars << "]}";
    return dir;
}

// The gameplay scene, loaded as the game loads it.
struct City {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<physics::PhysicsWorld> world;
    City() {
        engine::Log::SetConsoleEnabled(false);
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        json::SettingsAssets::SetDirectory(WriteAssets());
        engine = std::make_unique<engine::Engine>();
        world = std::make_unique<physics::PhysicsWorld>();
        // Seeded before the scene loads, so draws from engine::Random start from the same state in
        // each run.
        engine::Random::Seed(7);
        game::RegisterGameContent();
        engine->LoadScene(game::GameplaySceneIndex);
        engine->RunFrame(kFrameSeconds);
    }
    ~City() {
        // The engine goes before the world. Left to themselves, members are destroyed in reverse
        // order of declaration, which would take the world first.
        engine.reset();
        world.reset();
    }
};

void BM_CityNavigationMeshAtSceneLoad(benchmark::State& state) {
    City city;
    engine::GameObject* environment = engine::Engine::FindObject("Environment");
    if (!environment) {
        state.SkipWithError("the gameplay scene has no environment");
        return;
    }
    int polygons = 0;
    for (auto _ : state) {
        auto built = game::Pedestrians::BuildNavigation(*environment, game::GameplayScene::kBoundaryHalfMetres);
        if (!built) {
            state.SkipWithError(built.error().c_str());
            return;
        }
        polygons = built.value();
        // Taking the navigation object down is kept off the clock, so the time covers
        // BuildNavigation alone.
        state.PauseTiming();
        engine::Engine::DestroyImmediate(engine::Engine::FindObject("Navigation"));
        state.ResumeTiming();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_CityNavigationMeshAtSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Only the streets' mesh, the waypoints and the pedestrians stay on; the player walks a circle of
// 40 m through the plaza at 8 m/s, so pedestrians keep being left behind, pooled and placed again.
void BM_TenPedestriansAFrame(benchmark::State& state) {
    City city;
    auto* spawner = engine::Engine::FindFirst<Orvanta::NPCSpawner>();
    if (!spawner) {
        state.SkipWithError("the gameplay scene has no pedestrians");
        return;
    }
    auto& player = engine::GameObject::Create("Bench Player");
    spawner->player = &player.transform();
    // The player exists before this sweep and so must be named in the exceptions. Searching
    // backwards from position 0 can match only at the start of a name: "Pedestrian 3" stays on,
    // "Old Pedestrian" would be switched off.
    for (engine::GameObject* root : city.engine->GetActiveScene().GetRootGameObjects()) {
        const std::string& name = root->name();
        if (name != "Navigation" && name != "Waypoints" && name != "Pedestrians" && name != "Bench Player" &&
            name.rfind("Pedestrian", 0) != 0)
            root->SetActive(false);
    }
    float t = 0.0f;
    auto frame = [&] {
        t += kFrameSeconds;
        // 0.2 rad/s on a 40 m radius gives the 8 m/s; one lap takes about 31.4 s, or 1885 frames.
        player.transform().SetPosition({40.0f * std::cos(t * 0.2f), 0.0f, 40.0f * std::sin(t * 0.2f)});
        city.engine->RunFrame(kFrameSeconds);
    };
    // 600 frames are 10 s of game time, in which the player covers 80 m. The measured frames go on
    // from there, because t is not reset.
    for (int i = 0; i < 600; ++i) frame(); // ten out and walking
    for (auto _ : state) frame();
    state.counters["active"] = static_cast<double>(spawner->activeNPCs().size());
    state.counters["created"] = spawner->created();
}
BENCHMARK(BM_TenPedestriansAFrame)->Unit(benchmark::kMicrosecond);

} // namespace
