// Frame cost of many objects with one per-frame hook each (goal: under 20 ns per hook call).
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : engine::Script {
    float angle = 0;
    void OnFrame() override { angle += 0.5f; }
};

void BM_FrameWithHooks(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) engine::GameObject::Create("o").AddComponent<Spinner>();
    engine.StepFrames(2);
    for (auto _ : state) engine.RunFrame(1.0f / 60.0f);
    state.counters["ns_per_hook"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithHooks)->Arg(1000);

} // namespace
