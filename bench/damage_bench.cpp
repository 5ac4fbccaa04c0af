// Car damage costs: a dent of a 20,000-vertex body with every vertex in reach (goal under 0.1 ms on
// one core), the octree's nearest-vertex query against a plain scan at 20,000 vertices (goal at
// least 10 times faster), the main thread's share of a damaging collision with worker tasks on
// (goal under 20 us; flag off beside it as the baseline), and saving and loading the record of a
// fully dented car (its size in bytes).
#include "game/CarBodyMeshes.h"
#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorkerPool.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshFilter.h"
#include "vehicle/VHX_Damage.h"
#include "vehicle/VHX_DamageData.h"
#include "vehicle/VHX_Octree.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

using engine::Vector3;
constexpr float kFrame = 1.0f / 60.0f;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 20,000 vertices on the surface of a car-sized box (1.8 x 0.8 x 4.4 m), a grid per face in the
// order a modelled mesh has them (neighbours in the array are neighbours on the body).
std::vector<Vector3> BodyVertices() {
    std::vector<Vector3> out;
    const Vector3 e{0.9f, 0.4f, 2.2f};
    constexpr float kSpacing = 0.0345f;
    auto grid = [&](Vector3 corner, Vector3 u, Vector3 v) {
        const int nu = static_cast<int>(u.magnitude() / kSpacing) + 1, nv = static_cast<int>(v.magnitude() / kSpacing) + 1;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                out.push_back(corner + u * (static_cast<float>(i) / static_cast<float>(nu - 1)) +
                              v * (static_cast<float>(j) / static_cast<float>(nv - 1)));
    };
    const Vector3 x{2 * e.x, 0, 0}, y{0, 2 * e.y, 0}, z{0, 0, 2 * e.z};
    grid({-e.x, -e.y, e.z}, x, y);
    grid({-e.x, -e.y, -e.z}, x, y);
    grid({e.x, -e.y, -e.z}, z, y);
    grid({-e.x, -e.y, -e.z}, z, y);
    grid({-e.x, e.y, -e.z}, x, z);
    grid({-e.x, -e.y, -e.z}, x, z);
    out.resize(20000);
    return out;
}

// An engine with one car and no physics world (the frames then cost almost nothing but the car's
// own components): either one 20,000-vertex body mesh or the game's bodywork.
struct DamageScene {
    engine::Engine engine;
    carkit::CarController* car = nullptr;
    VHX_Damage* damage = nullptr;
    engine::GameObject* wall = nullptr;

    explicit DamageScene(bool gameBody, std::shared_ptr<engine::WorkerPool> pool = nullptr) {
        engine::Log::SetConsoleEnabled(false);
        prefs::Prefs::Use(nullptr);
        engine.CreateObject("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
        auto& root = engine.CreateObject("Car");
        car = &carkit::CarBuilder::Build(root);
        car->GetComponent<physics::Rigidbody>()->SetIsKinematic(true);
        if (gameBody) {
            game::CarBodyMeshes::Build(root, carkit::CarTuning{});
        } else {
            auto mesh = std::make_shared<render::Mesh>();
            mesh->SetVertices(BodyVertices());
            mesh->RecalculateBounds();
            auto& body = engine::GameObject::Create("Body Mesh", &root.transform());
            body.transform().SetLocalPosition({0, 0.75f, 0});
            body.AddComponent<render::MeshFilter>(mesh);
        }
        damage = &engine::GameObject::Create("Damage", &root.transform()).AddComponent<VHX_Damage>();
        damage->workerPool = pool ? pool : std::make_shared<engine::WorkerPool>(0);
        wall = &engine.CreateObject("Wall");
        engine.StepFrames(1, kFrame);
    }
    engine::Collision Hit(Vector3 local, float impulse) const {
        engine::Collision c;
        c.gameObject = wall;
        c.impulse = {0, 0, impulse};
        engine::ContactPoint p;
        p.point = car->transform().TransformPoint(local);
        c.contacts.push_back(p);
        return c;
    }
};

void BM_DentOf20000VerticesAllInReach(benchmark::State& state) {
    DamageScene scene(false);
    VHX_Damage& d = *scene.damage;
    d.deformationRadius = 10.0f;  // the whole body is in reach of the dent
    d.wheelDamage = d.partDamage = d.lightDamage = false;
    const engine::Collision hit = scene.Hit({0.0f, 0.9f, 2.2f}, 10000.0f);
    d.OnCollision(hit);  // the octree is built on the first hit
    for (auto _ : state) d.OnCollision(hit);
    state.counters["vertices"] = 20000;
}
BENCHMARK(BM_DentOf20000VerticesAllInReach)->Unit(benchmark::kMicrosecond);

void BM_DentOfTheGameBodyAtTheFront(benchmark::State& state) {
    DamageScene scene(true);
    VHX_Damage& d = *scene.damage;
    const engine::Collision hit = scene.Hit({0.3f, 0.6f, 2.15f}, 20000.0f);
    d.OnCollision(hit);
    for (auto _ : state) d.OnCollision(hit);
    state.counters["vertices"] = static_cast<double>(game::CarBodyMeshes::VertexCount(scene.car->gameObject()));
}
BENCHMARK(BM_DentOfTheGameBodyAtTheFront)->Unit(benchmark::kMicrosecond);

struct Queries {
    std::vector<Vector3> points = BodyVertices();
    std::vector<Vector3> queries;
    Queries() {
        std::mt19937 rng(5);
        std::normal_distribution<float> g(0.0f, 0.1f);
        for (int i = 0; i < 1024; ++i) queries.push_back(points[static_cast<std::size_t>(i) * 19] + Vector3{g(rng), g(rng), g(rng)});
    }
};

void BM_NearestVertexOctree20000(benchmark::State& state) {
    Queries q;
    Vector3 lo = q.points[0], hi = q.points[0];
    for (const Vector3& p : q.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    VHX_Octree tree(lo, hi);
    for (const Vector3& p : q.points) tree.Insert(p);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tree.FindNearestVertex(q.queries[i++ & 1023]));
}
BENCHMARK(BM_NearestVertexOctree20000)->Unit(benchmark::kMicrosecond);

void BM_NearestVertexScan20000(benchmark::State& state) {
    Queries q;
    engine::Engine engine;
    auto mesh = std::make_shared<render::Mesh>();
    mesh->SetVertices(q.points);
    auto& object = engine.CreateObject("Mesh");
    auto& filter = object.AddComponent<render::MeshFilter>(mesh);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(VHX_Damage::NearestVertexRaw(object.transform(), filter, q.queries[i++ & 1023]));
}
BENCHMARK(BM_NearestVertexScan20000)->Unit(benchmark::kMicrosecond);

// A collision on the game's bodywork and the frames until it shows on every mesh, with the
// multithreading flag on (workers:1, the dent and the copies on worker tasks) and off (workers:0,
// all of it on the main thread, the baseline). The time is the main thread's CPU time less that of
// as many frames with nothing to do; collision_us is the part inside the collision callback.
void BM_MainThreadPerDamagingCollision(benchmark::State& state) {
    const bool workers = state.range(0) != 0;
    auto pool = std::make_shared<engine::WorkerPool>(2);
    DamageScene scene(true, pool);
    carkit::VehicleSceneManager& manager = *carkit::VehicleSceneManager::Instance();
    manager.mutlithreadingSupported = workers;
    // The car stands still (no drive, no wheel casts) so that frames cost the same with and without
    // damage to apply, and every frame is exactly one physics step.
    scene.car->SetEnabled(false);
    constexpr float kStep = 0.02f;
    VHX_Damage& d = *scene.damage;
    // Knocking a wheel off makes a loose copy with a rigid body once; that is not a cost of every hit.
    d.wheelDetachment = false;
    // Hits around the car's front and sides, as a drive into walls gives them; the car is repaired
    // (untimed) every so often so the dents do not all sit at their cap.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<engine::Collision> hits;
    for (int i = 0; i < 64; ++i) {
        const float a = u(rng);
        hits.push_back(i % 2 ? scene.Hit({a * 0.9f, 0.75f + 0.3f * u(rng), 2.15f}, 20000.0f)
                             : scene.Hit({i % 4 ? 0.9f : -0.9f, 0.75f + 0.3f * u(rng), a * 2.0f}, 20000.0f));
    }
    auto settle = [&] {
        for (int i = 0; i < 100 && (d.applying() || d.deformingNow() || d.workerBusy()); ++i) {
            pool->WaitIdle();
            scene.engine.StepFrames(1, kStep);
        }
    };
    // The first hit builds the octrees; it is not a cost of every hit.
    d.OnCollision(hits[0]);
    scene.engine.StepFrames(1, kStep);
    settle();
    double frames = 0, collision = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next % 16 == 0) {
            manager.mutlithreadingSupported = false;
            d.RequestRepair();
            scene.engine.StepFrames(1, kStep);
            manager.mutlithreadingSupported = workers;
        }
        const engine::Collision& hit = hits[next++ % hits.size()];
        double waited = 0;
        const double t0 = ThreadSeconds();
        d.OnCollision(hit);
        collision += ThreadSeconds() - t0;
        // A frame, then a wait for the workers: the game never waits here; the bench does, and
        // leaves that time out (the idle frames below wait the same way, so the clock reads
        // cancel). It waits busily, as a main thread going on with its frame stays awake.
        auto frame = [&] {
            scene.engine.StepFrames(1, kStep);
            const double w0 = ThreadSeconds();
            while (d.workerBusy()) {
            }
            waited += ThreadSeconds() - w0;
        };
        int n = 0;
        do {
            frame();
            ++n;
        } while (d.applying() || d.deformingNow() || d.workerBusy());
        const double t1 = ThreadSeconds() - waited;
        for (int k = 0; k < n; ++k) frame();
        const double t2 = ThreadSeconds() - waited;
        frames += n;
        state.SetIterationTime(std::max(0.0, (t1 - t0) - (t2 - t1)));
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["collision_us"] = benchmark::Counter(collision * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainThreadPerDamagingCollision)->ArgName("workers")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The main thread's share of the first damaging collision of a car, which also builds the
// octrees (on a worker from a copy of each mesh's vertices with workers on).
void BM_MainThreadFirstDamagingCollision(benchmark::State& state) {
    const bool workers = state.range(0) != 0;
    auto pool = std::make_shared<engine::WorkerPool>(2);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<DamageScene>(true, pool);
        carkit::VehicleSceneManager::Instance()->mutlithreadingSupported = workers;
        const engine::Collision hit = scene->Hit({0.3f, 0.6f, 2.15f}, 20000.0f);
        state.ResumeTiming();
        const double t0 = ThreadSeconds();
        scene->damage->OnCollision(hit);
        state.SetIterationTime(ThreadSeconds() - t0);
        state.PauseTiming();
        pool->WaitIdle();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainThreadFirstDamagingCollision)->ArgName("workers")->Arg(0)->Arg(1)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// The record of a car dented all over, stored and read back on the main thread.
struct DentedCar : DamageScene {
    DentedCar() : DamageScene(true) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        damage->deformationRadius = 1.5f;
        for (int i = 0; i < 60; ++i) damage->OnCollision(Hit({u(rng) * 0.9f, 0.75f + u(rng) * 0.4f, u(rng) * 2.2f}, 40000.0f));
        engine.StepFrames(1, kFrame);
    }
};

void BM_SaveRecordOfAFullyDentedCar(benchmark::State& state) {
    DentedCar scene;
    for (auto _ : state) VHX_DamageData::SaveDamageRaw(*scene.car, "Bench");
    state.counters["bytes"] = static_cast<double>(prefs::Prefs::GetString("Bench_DamageData").size());
    state.counters["verticesMoved"] = scene.damage->DamageSummary().vertices;
}
BENCHMARK(BM_SaveRecordOfAFullyDentedCar)->Unit(benchmark::kMillisecond);

void BM_LoadRecordOfAFullyDentedCar(benchmark::State& state) {
    DentedCar scene;
    VHX_DamageData::SaveDamageRaw(*scene.car, "Bench");
    for (auto _ : state) VHX_DamageData::LoadDamageRaw(*scene.car, "Bench");
    state.counters["bytes"] = static_cast<double>(prefs::Prefs::GetString("Bench_DamageData").size());
}
BENCHMARK(BM_LoadRecordOfAFullyDentedCar)->Unit(benchmark::kMillisecond);

} // namespace
