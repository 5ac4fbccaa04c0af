#include "vehicle/VHX_Damage.h"

#include "platform/engine/Engine.h"
#include "tests/vehicle/DamageFixture.h"
#include "vehicle/VHX_DamageData.h"

#include <gtest/gtest.h>

#include <string>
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
            if (!car.damage->applying() && !car.damage->deformingNow() && !car.damage->repairNow() && pool->Queued() == 0) return;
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

TEST_F(VHX_DamageThreadingTest, ApplyTakesAResumptionPerChangedMeshAndMovesTheWheelsLast) {
    const auto before = Shown();
    HitAt(kFront, 75000.0f);
    HitAt(kSide, 75000.0f);
    HitAt(kRear, 75000.0f);
    HitAt(car.car->AllWheels()[0]->transform().localPosition(), 75000.0f);
    const Vector3 wheelBefore = car.car->AllWheels()[0]->transform().localPosition();
    Frames(1);  // the apply starts: a copy job per changed mesh waits
    EXPECT_TRUE(car.damage->applying());
    EXPECT_EQ(pool->Queued(), 3u);
    EXPECT_EQ(Shown(), before);
    pool->RunPending(1);
    EXPECT_EQ(Shown(), before);  // nothing shows before the routine resumes in a later frame
    pool->RunPending();
    for (std::size_t m = 0; m < car.meshes.size(); ++m) {
        SCOPED_TRACE(m);
        Frames(1);  // one mesh a frame, in mesh order
        for (std::size_t k = 0; k < car.meshes.size(); ++k)
            EXPECT_EQ(car.meshes[k]->mesh()->vertexView(), k <= m ? car.damage->damagedMeshData()[k].meshVerts : before[k]);
        if (m + 1 < car.meshes.size()) EXPECT_EQ(car.car->AllWheels()[0]->transform().localPosition(), wheelBefore);
    }
    EXPECT_FALSE(car.damage->applying());
    EXPECT_NE(car.car->AllWheels()[0]->transform().localPosition(), wheelBefore);
    ExpectShowsCopies();

    // A hit on the front alone: only that mesh is written again, in one resumption.
    HitAt(kFront, 30000.0f);
    Frames(1);
    EXPECT_EQ(pool->Queued(), 1u);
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
    if (repairedLast && car.damage->repaired()) EXPECT_EQ(car.damage->DamageSummary().vertices, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, VHX_DamageInterleavings,
    testing::Values(Script{"collision_during_apply", "hfjsfjfjhfjj"}, Script{"collision_between_job_and_resume", "hfjsfjhfjfjf"},
                    Script{"repair_and_apply_same_frame", "hfjfjfjfhrf"}, Script{"collision_during_repair", "hfjfjfjfrfjsfjfjf"},
                    Script{"repair_during_apply", "hsfjrfjfjfjf"}, Script{"load_during_apply", "hfjfjfjfShsfjLfjfj"},
                    Script{"load_during_repair", "hfjfjfjfSrfjLjfjf"}, Script{"many_hits_no_jobs_then_all", "hfsfhfsfjjjjjjjjfff"},
                    Script{"repair_then_hit_before_start", "hfjfjfjfrhf"}),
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
        bool repair;
        bool runJobBeforeDestroy;
    };
    const Case cases[] = {
        {"apply, job pending", false, false},
        {"apply, job done but not resumed", false, true},
        {"repair, job pending", true, false},
        {"repair, job done but not resumed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarParts other = MakeDamageCar(Body(), "Other");
        Frames(1);
        other.damage->OnCollision(Hit(*other.car, kFront, 75000.0f));
        if (c.repair) {
            Threaded(false);
            Frames(1);
            Threaded(true);
            other.damage->RequestRepair();
        }
        Frames(1);
        ASSERT_TRUE(other.damage->applying());
        if (c.runJobBeforeDestroy) pool->RunPending(1);
        pool->RunPending(1);
        Frames(1);  // the first mesh is written; the second job waits
        const auto shownAtDestroy = other.meshes[1]->mesh()->vertices();
        if (c.runJobBeforeDestroy) pool->RunPending(1);
        engine::Engine::Destroy(other.damage);
        Frames(1);
        pool->RunPending();
        Frames(3);
        EXPECT_EQ(other.meshes[1]->mesh()->vertices(), shownAtDestroy);
        EXPECT_EQ(pool->Queued(), 0u);
        engine::Engine::Destroy(&other.car->gameObject());
        Frames(1);
    }
}

TEST_F(VHX_DamageThreadingTest, JobOfADestroyedCarDoesNotRun) {
    HitAt(kFront, 75000.0f);
    Frames(1);
    ASSERT_EQ(pool->Queued(), 1u);
    engine::Engine::Destroy(&car.car->gameObject());
    Frames(1);
    // Its token is cancelled: the job is skipped and nothing it co-owns is freed twice.
    EXPECT_EQ(pool->RunPending(), 1u);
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

} // namespace
} // namespace damage_test
