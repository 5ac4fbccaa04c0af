#include "vehicle/VHX_Damage.h"

#include "platform/engine/Engine.h"
#include "tests/vehicle/DamageFixture.h"
#include "vehicle/VHX_DamageData.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace damage_test {
namespace {

constexpr Vector3 kFront{0.0f, 0.8f, 2.0f};
constexpr Vector3 kSide{1.0f, 0.8f, 0.0f};
constexpr Vector3 kRear{0.0f, 0.8f, -2.0f};

// Three body meshes: an apply with worker tasks takes a resumption per mesh.
std::vector<std::shared_ptr<render::Mesh>> Body() {
    std::vector<Vector3> side;
    for (Vector3 v : FrontGrid(20)) side.push_back({1.0f, v.y, v.x});
    std::vector<Vector3> rear;
    for (Vector3 v : FrontGrid(10)) rear.push_back({v.x, v.y, -2.0f});
    return {MakeMesh("Front", FrontGrid(30)), MakeMesh("Side", side), MakeMesh("Rear", rear)};
}

class VHX_DamageThreadingTest : public DamageTest {
protected:
    VHX_DamageThreadingTest() {
        car = MakeDamageCar(Body());
        Frames(1);
        Threaded(true);
    }

    // Every mesh shows its damaged copy and every wheel its damaged position.
    void ExpectShowsCopies() {
        const auto damaged = car.damage->damagedMeshData();
        for (std::size_t m = 0; m < car.meshes.size(); ++m) {
            SCOPED_TRACE(car.meshes[m]->gameObject().name());
            EXPECT_EQ(car.meshes[m]->mesh()->vertexView(), damaged[m].meshVerts);
        }
        const auto wheels = car.damage->damagedWheelData();
        const auto list = car.car->AllWheels();
        for (std::size_t w = 0; w < list.size(); ++w) EXPECT_EQ(list[w]->transform().localPosition(), wheels[w].wheelPosition);
    }
    // Frames and jobs until nothing is pending or running.
    void Quiesce() {
        for (int i = 0; i < 50; ++i) {
            pool->RunPending();
            Frames(1);
            if (!car.damage->applying() && !car.damage->deformingNow() && !car.damage->repairNow() && pool->Queued() == 0 &&
                !car.damage->workerBusy())
                return;
        }
        FAIL() << "the damage never settled";
    }
    void HitAt(Vector3 where, float impulse = 30000.0f) { car.damage->OnCollision(Hit(*car.car, where, impulse)); }
    std::vector<std::vector<Vector3>> Shown() const {
        std::vector<std::vector<Vector3>> out;
        for (auto* m : car.meshes) out.push_back(m->mesh()->vertices());
        return out;
    }

    CarParts car;
};

TEST_F(VHX_DamageThreadingTest, CollisionOnlyRecordsTheDentAndTheApplyTakesAResumptionPerChangedMesh) {
    const auto before = Shown();
    const auto undamaged = car.damage->originalMeshData();
    auto same = [](const std::vector<VHX_Damage::OriginalMeshVerts>& a, const std::vector<VHX_Damage::OriginalMeshVerts>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t m = 0; m < a.size(); ++m)
            if (a[m].meshVerts != b[m].meshVerts) return false;
        return true;
    };
    HitAt(kFront, 75000.0f);
    HitAt(kSide, 75000.0f);
    HitAt(kRear, 75000.0f);
    HitAt(car.car->AllWheels()[0]->transform().localPosition(), 75000.0f);
    const Vector3 wheelBefore = car.car->AllWheels()[0]->transform().localPosition();
    // The main thread made no dent: the copies change only when the workers have made them.
    EXPECT_TRUE(same(car.damage->damagedMeshData(), undamaged));
    EXPECT_TRUE(car.damage->workerBusy());
    EXPECT_EQ(pool->Queued(), 0u);  // handed over once a frame
    Frames(1);  // the apply starts: one job makes the dents, then copies the changed meshes
    EXPECT_TRUE(car.damage->applying());
    EXPECT_EQ(pool->Queued(), 1u);
    EXPECT_EQ(Shown(), before);
    pool->RunPending(1);
    for (std::size_t m = 0; m < car.meshes.size(); ++m)
        EXPECT_NE(car.damage->damagedMeshData()[m].meshVerts, undamaged[m].meshVerts);
    EXPECT_EQ(Shown(), before);  // nothing shows before the routine resumes in a later frame
    EXPECT_FALSE(car.damage->workerBusy());
    for (std::size_t m = 0; m < car.meshes.size(); ++m) {
        SCOPED_TRACE(m);
        Frames(1);  // one mesh a frame, in mesh order
        for (std::size_t k = 0; k < car.meshes.size(); ++k)
            EXPECT_EQ(car.meshes[k]->mesh()->vertexView(), k <= m ? car.damage->damagedMeshData()[k].meshVerts : before[k]);
        if (m + 1 < car.meshes.size()) {
            EXPECT_EQ(car.car->AllWheels()[0]->transform().localPosition(), wheelBefore);
        }
    }
    EXPECT_FALSE(car.damage->applying());
    EXPECT_NE(car.car->AllWheels()[0]->transform().localPosition(), wheelBefore);
    ExpectShowsCopies();

    // A hit on the front alone: only that mesh is written again, in one resumption.
    HitAt(kFront, 30000.0f);
    Frames(1);
    pool->RunPending();
    Frames(1);
    EXPECT_FALSE(car.damage->applying());
    ExpectShowsCopies();
}

// Scripts of collisions, repairs, loads, frames and worker steps in adversarial orders. Whatever
// the order, once everything has settled each mesh shows its latest damaged copy (the undamaged
// shape after the last repair) and the wheels likewise.
struct Script {
    const char* name;
    std::string steps;  // f: frame, j: run one job, h/s: hit front/side, r: repair, S: save, L: load
};

class VHX_DamageInterleavings : public VHX_DamageThreadingTest, public testing::WithParamInterface<Script> {};

TEST_P(VHX_DamageInterleavings, SettleOnTheLatestCopies) {
    bool repairedLast = false;
    for (char step : std::string(GetParam().steps)) {
        switch (step) {
        case 'f': Frames(1); break;
        case 'j': pool->RunPending(1); break;
        case 'h': HitAt(kFront); repairedLast = false; break;
        case 's': HitAt(kSide); repairedLast = false; break;
        case 'r': car.damage->RequestRepair(); break;
        case 'S': VHX_DamageData::SaveDamageRaw(*car.car, car.damage->saveName); break;
        case 'L': VHX_DamageData::LoadDamageRaw(*car.car, car.damage->saveName); repairedLast = false; break;
        default: FAIL() << "unknown step " << step;
        }
        if (step == 'r' && !car.damage->repaired()) repairedLast = true;
    }
    Quiesce();
    ExpectShowsCopies();
    if (repairedLast && car.damage->repaired()) {
        EXPECT_EQ(car.damage->DamageSummary().vertices, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, VHX_DamageInterleavings,
    testing::Values(Script{"collision_during_apply", "hfjsfjfjhfjj"}, Script{"collision_between_job_and_resume", "hfjsfjhfjfjf"},
                    Script{"repair_and_apply_same_frame", "hfjfjfjfhrf"}, Script{"collision_during_repair", "hfjfjfjfrfjsfjfjf"},
                    Script{"repair_during_apply", "hsfjrfjfjfjf"}, Script{"load_during_apply", "hfjfjfjfShsfjLfjfj"},
                    Script{"load_during_repair", "hfjfjfjfSrfjLjfjf"}, Script{"many_hits_no_jobs_then_all", "hfsfhfsfjjjjjjjjfff"},
                    Script{"repair_then_hit_before_start", "hfjfjfjfrhf"}, Script{"hit_while_dent_waits", "hshjfsjfjjf"},
                    Script{"repair_behind_waiting_dents", "hsrfjjfjf"}, Script{"hit_behind_waiting_repair", "hfjjfrfhsjfjjf"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// The same collisions with the multithreading flag off and on: once the workers have finished,
// both cars hold and show the same bytes (vertices, normals, bounds) and the same damage.
// Steps as above, plus w: hit a wheel, c: a hit while the next job runs on another thread.
class VHX_DamageFlagEquivalence : public DamageTest, public testing::WithParamInterface<Script> {
protected:
    void Play(CarParts& car, bool threaded) {
        Threaded(threaded);
        car.damage->recalculateNormals = true;
        car.damage->recalculateBounds = true;
        const Vector3 wheel = car.car->AllWheels()[1]->transform().localPosition() + Vector3{0.3f, 0.0f, 0.2f};
        auto hit = [&](Vector3 at, float impulse) { car.damage->OnCollision(Hit(*car.car, at, impulse)); };
        int n = 0;
        for (char step : std::string(GetParam().steps)) {
            const float impulse = 20000.0f + 3000.0f * static_cast<float>(n++ % 7);
            switch (step) {
            case 'f': Frames(1); break;
            case 'j': pool->RunPending(1); break;
            case 'h': hit(kFront, impulse); break;
            case 's': hit(kSide, impulse); break;
            case 'w': hit(wheel, impulse); break;
            case 'r': car.damage->RequestRepair(); break;
            case 'c': {
                std::thread worker([this] { pool->RunPending(1); });
                hit(kFront + Vector3{0.2f, 0.1f, 0.0f}, impulse);
                worker.join();
                break;
            }
            default: FAIL() << "unknown step " << step;
            }
        }
        for (int i = 0; i < 100; ++i) {
            if (!car.damage->applying() && !car.damage->deformingNow() && !(car.damage->repairNow() && !car.damage->repaired()) &&
                !car.damage->workerBusy() && pool->Queued() == 0)
                return;
            pool->RunPending();
            Frames(1);
        }
        FAIL() << "the damage never settled";
    }
};

TEST_P(VHX_DamageFlagEquivalence, GiveByteIdenticalCars) {
    // One car after the other in the same place, so that neither feels the other's body.
    struct Seen {
        std::vector<std::vector<Vector3>> copies, vertices, normals;
        std::vector<Vector3> boundsMin, boundsMax, wheels, wheelCopies;
        std::vector<bool> wheelsOn;
        VHX_Damage::Summary summary;
    };
    auto play = [&](bool threaded) {
        // Meshes that come with their normals, as a modelled body does.
        auto meshes = Body();
        for (auto& m : meshes) m->RecalculateNormals();
        CarParts car = MakeDamageCar(meshes, threaded ? "Flag On" : "Flag Off");
        Frames(240);  // the suspension at rest: the wheel's box, which wheel damage reads, stays put
        Play(car, threaded);
        Seen seen;
        for (const auto& copy : car.damage->damagedMeshData()) seen.copies.push_back(copy.meshVerts);
        for (auto* filter : car.meshes) {
            const render::Mesh& mesh = *filter->mesh();
            seen.vertices.push_back(mesh.vertices());
            seen.normals.push_back(mesh.normals());
            seen.boundsMin.push_back(mesh.boundsMin());
            seen.boundsMax.push_back(mesh.boundsMax());
        }
        for (auto* wheel : car.car->AllWheels()) {
            seen.wheels.push_back(wheel->transform().localPosition());
            seen.wheelsOn.push_back(wheel->enabled());
        }
        for (const auto& copy : car.damage->damagedWheelData()) seen.wheelCopies.push_back(copy.wheelPosition);
        seen.summary = car.damage->DamageSummary();
        engine::Engine::Destroy(&car.car->gameObject());
        for (auto& loose : car.damage->looseWheels())
            if (loose) engine::Engine::Destroy(loose.Get());
        Frames(1);
        return seen;
    };
    const Seen off = play(false);
    const Seen on = play(true);
    EXPECT_EQ(on.copies, off.copies);
    EXPECT_EQ(on.vertices, off.vertices);
    EXPECT_EQ(on.vertices, on.copies);
    EXPECT_EQ(on.normals, off.normals);
    EXPECT_EQ(on.boundsMin, off.boundsMin);
    EXPECT_EQ(on.boundsMax, off.boundsMax);
    // Wheel damage stays with the collision on the main thread; it reads the wheel's box, and with
    // workers on a wheel moves only after the last mesh, so a hit in between pushes it from where
    // it still stands. Each car shows its own wheel copies.
    EXPECT_EQ(on.wheels, on.wheelCopies);
    EXPECT_EQ(off.wheels, off.wheelCopies);
    EXPECT_EQ(on.wheelsOn, off.wheelsOn);
    EXPECT_EQ(on.summary.vertices, off.summary.vertices);
    EXPECT_EQ(on.summary.maxDisplacement, off.summary.maxDisplacement);
    EXPECT_EQ(on.summary.wheels, off.summary.wheels);
    if (GetParam().steps.find('r') == std::string::npos) {
        // A threaded repair mends parts and lights after its last mesh, also what a hit during it
        // broke; without repairs both cars lose the same.
        EXPECT_EQ(on.summary.lights, off.summary.lights);
        EXPECT_EQ(on.summary.parts, off.summary.parts);
        EXPECT_GT(off.summary.vertices, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, VHX_DamageFlagEquivalence,
    testing::Values(Script{"one_hit_a_frame", "hfsfhfwf"}, Script{"several_hits_in_one_frame", "hshwf"},
                    Script{"hits_while_dents_wait", "hjsfjhwjfjjf"}, Script{"hits_while_a_dent_runs", "hcccfcfcjf"},
                    Script{"hit_during_an_apply", "hsfjhfjsfjj"}, Script{"repair_racing_a_dent", "hfjjfhrfjjf"},
                    Script{"repair_behind_a_waiting_dent", "hsfjjjfhrfjf"}, Script{"hit_after_the_request", "hfjjfrhfjf"},
                    Script{"hit_during_a_repair", "hsfjjfjfjfrfjfhjfsjf"}, Script{"many_hits_then_the_jobs", "hshshwhsffjjjjjjjjjjf"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

TEST_F(VHX_DamageThreadingTest, ThreadedAndMainThreadFormsEndAlike) {
    HitAt(kFront);
    HitAt(kSide);
    Quiesce();
    const auto threaded = Shown();
    car.damage->RequestRepair();
    Quiesce();
    Threaded(false);
    HitAt(kFront);
    HitAt(kSide);
    Frames(1);
    EXPECT_EQ(Shown(), threaded);
}

TEST_F(VHX_DamageThreadingTest, DestroyedComponentTouchesNothingAfterwards) {
    struct Case {
        const char* what;
        bool repair;         // a repair of applied damage instead of an apply
        const char* before;  // steps before the destroy: j runs one job, f steps a frame
        bool concurrent;     // the jobs run on another thread while the component goes
    };
    const Case cases[] = {
        {"apply, dents recorded", false, "", false},
        {"apply, dents and copy handed over", false, "f", false},
        {"apply, dents made and copied, not resumed", false, "fj", false},
        {"apply, the first mesh written", false, "fjf", false},
        {"apply, a further dent waits behind the copy", false, "fjfh", false},
        {"apply, the dents run while the car goes", false, "f", true},
        {"repair, job waiting", true, "", false},
        {"repair, job done but not resumed", true, "j", false},
        {"repair, the first mesh written", true, "jf", false},
        {"repair, the job runs while the car goes", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarParts other = MakeDamageCar(Body(), "Other");
        Frames(1);
        if (c.repair) {
            Threaded(false);
            other.damage->OnCollision(Hit(*other.car, kFront, 75000.0f));
            other.damage->OnCollision(Hit(*other.car, kSide, 75000.0f));
            Frames(1);
            Threaded(true);
            other.damage->RequestRepair();
            Frames(1);
        } else {
            other.damage->OnCollision(Hit(*other.car, kFront, 75000.0f));
            other.damage->OnCollision(Hit(*other.car, kSide, 75000.0f));
        }
        for (char step : std::string(c.before)) {
            if (step == 'j') pool->RunPending(1);
            if (step == 'f') Frames(1);
            if (step == 'h') other.damage->OnCollision(Hit(*other.car, kRear, 75000.0f));
        }
        std::thread worker;
        if (c.concurrent) worker = std::thread([this] { pool->RunPending(); });
        std::vector<std::vector<Vector3>> shownAtDestroy;
        for (auto* m : other.meshes) shownAtDestroy.push_back(m->mesh()->vertices());
        engine::Engine::Destroy(other.damage);
        if (worker.joinable()) worker.join();
        Frames(1);
        pool->RunPending();
        Frames(3);
        for (std::size_t m = 0; m < other.meshes.size(); ++m) EXPECT_EQ(other.meshes[m]->mesh()->vertices(), shownAtDestroy[m]);
        EXPECT_EQ(pool->Queued(), 0u);
        engine::Engine::Destroy(&other.car->gameObject());
        Frames(1);
    }
}

TEST_F(VHX_DamageThreadingTest, DentOfADestroyedCarIsNeverMade) {
    HitAt(kFront, 75000.0f);
    Frames(1);  // the dent and the apply's copy wait in one job
    ASSERT_TRUE(car.damage->workerBusy());
    HitAt(kSide, 75000.0f);  // recorded, never handed over
    engine::Engine::Destroy(&car.car->gameObject());
    Frames(1);
    // Its token is cancelled: the job is skipped and nothing it co-owns is freed twice.
    EXPECT_EQ(pool->RunPending(), 1u);
    EXPECT_EQ(pool->Queued(), 0u);
    Frames(2);
}

// The real pool: collisions every frame while applies and repairs run on worker threads, then
// the car is destroyed in the middle of one (run under ThreadSanitizer by scripts/test).
class VHX_DamageRealThreads : public DamageTest {};

TEST_F(VHX_DamageRealThreads, CollisionsRepairsAndADestroyRaceWithoutHarm) {
    pool = std::make_shared<engine::WorkerPool>(3);
    CarParts car = MakeDamageCar(Body());
    Frames(1);
    Threaded(true);
    for (int frame = 0; frame < 120; ++frame) {
        car.damage->OnCollision(Hit(*car.car, frame % 2 ? kFront : kSide, 20000.0f + 100.0f * static_cast<float>(frame)));
        if (frame % 17 == 5) car.damage->RequestRepair();
        if (frame % 29 == 3) VHX_DamageData::SaveDamageRaw(*car.car, "Race");
        if (frame % 31 == 7) VHX_DamageData::LoadDamage(*car.car, "Race");
        if (frame % 37 == 9) VHX_DamageData::SaveDamage(*car.car, "Race");
        Frames(1);
    }
    // Settle, then compare what is shown with the copies.
    Threaded(true);
    for (int i = 0; i < 200 && (car.damage->applying() || car.damage->deformingNow()); ++i) {
        pool->WaitIdle();
        Frames(1);
    }
    pool->WaitIdle();
    Frames(2);
    const auto damaged = car.damage->damagedMeshData();
    for (std::size_t m = 0; m < car.meshes.size(); ++m) EXPECT_EQ(car.meshes[m]->mesh()->vertexView(), damaged[m].meshVerts);

    car.damage->OnCollision(Hit(*car.car, kFront, 75000.0f));
    Frames(1);  // an apply is in flight on a worker
    engine::Engine::Destroy(&car.car->gameObject());
    Frames(2);
    pool->WaitIdle();
    Frames(2);
}

TEST_F(VHX_DamageRealThreads, WorkersEndWithTheBytesOfTheMainThread) {
    pool = std::make_shared<engine::WorkerPool>(3);
    auto play = [&](bool threaded) {
        CarParts car = MakeDamageCar(Body(), threaded ? "Workers" : "Main Thread");
        Frames(1);
        Threaded(threaded);
        const Vector3 at[] = {kFront, kSide, kRear, kFront + Vector3{0.4f, -0.2f, 0.0f}};
        for (int frame = 0; frame < 60; ++frame) {
            // Hits arrive while the workers make the dents of the frames before.
            for (int k = 0; k < 1 + frame % 3; ++k)
                car.damage->OnCollision(Hit(*car.car, at[(frame + k) % 4], 15000.0f + 700.0f * static_cast<float>(frame)));
            Frames(1);
        }
        for (int i = 0; i < 200 && (car.damage->applying() || car.damage->deformingNow() || car.damage->workerBusy()); ++i) {
            pool->WaitIdle();
            Frames(1);
        }
        std::vector<std::vector<Vector3>> shown;
        for (auto* m : car.meshes) shown.push_back(m->mesh()->vertices());
        engine::Engine::Destroy(&car.car->gameObject());
        Frames(1);
        return shown;
    };
    const auto mainThread = play(false);
    const auto workers = play(true);
    EXPECT_EQ(workers, mainThread);
}

} // namespace
} // namespace damage_test
