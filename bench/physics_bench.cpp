// One physics step of 7 cars (1200 kg compound boxes) on a ground of 200 static boxes
// (goal: under 200 us a step), and the wheel ray casts a car makes.
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using engine::Vector3;

// The scene that the benchmarks below each build afresh. The pointers in cars do not own the
// bodies; they are good only while the engine keeps the car objects.
struct Track {
    engine::Engine engine;
    std::unique_ptr<physics::PhysicsWorld> world;
    std::vector<physics::Rigidbody*> cars;

    Track() {
        engine::Log::SetConsoleEnabled(false);
        world = std::make_unique<physics::PhysicsWorld>();
        // 20 x 10 tiles of 10 m, with a little height noise so the cars cross seams.
        for (int i = 0; i < 200; ++i) {
            auto& tile = engine.CreateObject("Tile");
            // The remainder picks the column and the quotient the row: tile 37 is column 17, row
            // 1, at x = 75, z = -35. The tiles are 1 m thick and centred near -0.5, so their tops
            // lie at 0, 0.01 or 0.02 m.
            float x = static_cast<float>(i % 20) * 10.0f - 95.0f;
            float z = static_cast<float>(i / 20) * 10.0f - 45.0f;
            tile.transform().SetPosition({x, -0.5f + 0.01f * static_cast<float>(i % 3), z});
            tile.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{10, 1, 10});
        }
        for (int c = 0; c < 7; ++c) {
            auto& car = engine.CreateObject("Car");
            // The cars stand 6 m apart from x = -18 to 18. The lower box is 0.6 m high, so its
            // underside starts at 0.5 m and the car drops onto the tiles.
            car.transform().SetPosition({static_cast<float>(c) * 6.0f - 18.0f, 0.8f, 0});
            auto& body = car.AddComponent<physics::Rigidbody>(1200.0f);
            car.AddComponent<physics::BoxCollider>(Vector3{0, 0, 0}, Vector3{1.8f, 0.6f, 4.2f});
            auto& cabin = engine.CreateObject("Cabin", &car.transform());
            // 0.55 less half the cabin's height is 0.3, exactly the top of the lower box, so the
            // two meet without a gap. The cabin gets no Rigidbody of its own.
            cabin.transform().SetLocalPosition({0, 0.55f, -0.3f});
            cabin.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{1.6f, 0.5f, 2.0f});
            cars.push_back(&body);
        }
        for (int i = 0; i < 100; ++i) world->Step(0.02f);  // settle on the ground
    }
};

void BM_StepResting(benchmark::State& state) {
    Track track;
    for (auto _ : state) track.world->Step(0.02f);
}
BENCHMARK(BM_StepResting)->Unit(benchmark::kMicrosecond);

void BM_StepMoving(benchmark::State& state) {
    Track track;
    int step = 0;
    for (auto _ : state) {
        // Driving and turning, as the wheels would push them.
        for (std::size_t i = 0; i < track.cars.size(); ++i) {
            physics::Rigidbody* car = track.cars[i];
            Vector3 forward = car->rotation() * Vector3::forward();
            // The push reverses every 200 steps, or 4 s of simulated time, so the cars go back and
            // forth instead of running off the tiles.
            float sign = (step / 200) % 2 == 0 ? 1.0f : -1.0f;
            car->AddForce(forward * (sign * 12000.0f));
            car->AddTorque({0, 3000.0f * (i % 2 == 0 ? 1.0f : -1.0f), 0});
        }
        track.world->Step(0.02f);
        ++step;
    }
}
BENCHMARK(BM_StepMoving)->Unit(benchmark::kMicrosecond);

// The world is not stepped in the loop, so each pass repeats the same rays from the settled cars.
void BM_WheelRaycasts(benchmark::State& state) {
    Track track;
    for (auto _ : state) {
        for (physics::Rigidbody* car : track.cars) {
            Vector3 p = car->position();
            for (Vector3 offset : {Vector3{-0.8f, 0, 1.4f}, Vector3{0.8f, 0, 1.4f}, Vector3{-0.8f, 0, -1.4f}, Vector3{0.8f, 0, -1.4f}}) {
                auto hit = track.world->Raycast(p + offset, {0, -1, 0}, 1.5f, physics::LayerMask::DefaultRaycastLayers(),
                                                physics::QueryTriggerInteraction::Ignore, car);
                benchmark::DoNotOptimize(hit);
            }
        }
    }
    // 28 is 7 cars times 4 wheels and must follow any change to either. Rate and invert together
    // turn the count into time per ray.
    state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * 28,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WheelRaycasts)->Unit(benchmark::kMicrosecond);

} // namespace
