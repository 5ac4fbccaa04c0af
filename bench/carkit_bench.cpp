// One physics step of seven driven cars on a ground with 200 static boxes (goal: under 200 µs).
#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Circling : carkit::VehicleInputProvider {
    carkit::VehicleInputs ReadInputs() override { return {0.6f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f}; }
};

void BM_SevenCarsOneStep(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    auto engine = std::make_unique<engine::Engine>();
    auto world = std::make_unique<physics::PhysicsWorld>();
    engine->CreateObject("Ground").AddComponent<physics::BoxCollider>(engine::Vector3{0, -0.5f, 0},
                                                                      engine::Vector3{800, 1, 800});
    // 200 boxes in a grid, away from where the cars drive.
    for (int i = 0; i < 200; ++i) {
        auto& box = engine->CreateObject("Box");
        box.transform().SetPosition({-190.0f + 20.0f * static_cast<float>(i % 20), 1.0f,
                                     80.0f + 20.0f * static_cast<float>(i / 20)});
        box.AddComponent<physics::BoxCollider>(engine::Vector3{}, engine::Vector3{2, 2, 2});
    }
    auto driver = std::make_shared<Circling>();
    for (int i = 0; i < 7; ++i) {
        auto& root = engine->CreateObject("Car");
        root.transform().SetPosition({-60.0f + 20.0f * static_cast<float>(i), 0.0f, 0.0f});
        carkit::CarBuilder::Build(root).inputProvider = driver;
    }
    engine->StepFrames(100, 0.02f); // settle and get going
    for (auto _ : state) engine->RunFrame(0.02f); // one fixed step per frame
    engine.reset();
    world.reset();
}
BENCHMARK(BM_SevenCarsOneStep)->Unit(benchmark::kMicrosecond);

} // namespace
