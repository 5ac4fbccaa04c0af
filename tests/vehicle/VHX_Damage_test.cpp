/*
 * Checks how collisions dent a car's meshes, push its wheels and wear down its parts and lamps,
 * and how a repair undoes all that. The tests build a car, run one frame so that it takes its
 * undamaged copies, send made-up collisions and compare the results with hand-computed values. A
 * collision changes the damaged copies, the parts and the lamps at once, while the shown mesh
 * follows in the next frame, so checks on it need a frame in between. A repair request also waits
 * for a frame, and a damaging hit before that frame withdraws it. Threaded is not called here; the
 * tests expect dents without running any pool job.
 */
#include "vehicle/VHX_Damage.h"

#include "platform/physics/BoxCollider.h"
#include "platform/render/TextMesh.h"
#include "tests/vehicle/DamageFixture.h"
#include "vehicle/VHX_Lod.h"

#include <gtest/gtest.h>

#include <cmath>

namespace damage_test {
namespace {

constexpr Vector3 kContact{0.0f, 0.8f, 2.0f};  // car-local, on the front face

// One vertex at the contact, one at half the dent radius, one exactly at it, one beyond.
std::shared_ptr<render::Mesh> Panel() {
    // Tests address these vertices by index, so their order matters. The offsets are built around
    // a dent radius of 0.75 m: 0.375 / 0.75 leaves half the push, 0.75 leaves none and 0.9 is out
    // of reach.
    return MakeMesh("Panel", {kContact, kContact + Vector3{0.375f, 0, 0}, kContact + Vector3{0.75f, 0, 0},
                              kContact + Vector3{0.9f, 0, 0}});
}

// A started car with one four-vertex panel and a detector that counts the collisions passed on to
// it.
class VHX_DamageTest : public DamageTest {
protected:
    VHX_DamageTest() {
        parts = MakeDamageCar({Panel()});
        detector = &parts.car->gameObject().AddComponent<CrashDetector>();
        // No collision may come before this frame, because displacement is measured against the
        // copies taken in it.
        Frames(1);  // started: copies taken
    }
    // The collision dents the damaged copy and the frame writes that copy to the shown mesh. The
    // contact is car-local; the layer matters to the damage filter.
    void HitAndApply(Vector3 local, float impulse, int layer = 0) {
        parts.damage->OnCollision(Hit(*parts.car, local, impulse, layer));
        Frames(1);
    }
    CarParts parts;
    CrashDetector* detector = nullptr;
};

TEST_F(VHX_DamageTest, ScaledImpulseDecidesTheDentAndEveryAcceptedCollisionReachesTheDetector) {
    struct Case {
        float impulse;       // N·s
        float displacement;  // m, of the vertex at the contact, without a cap
    };
    // Scaled impulse = |impulse| / 7500, below 0.5 none, above 10 held at 10; a dent moves the
    // contact vertex by scaled impulse / 10.
    const Case cases[] = {{3749.0f, 0.0f}, {3750.0f, 0.05f}, {37500.0f, 0.5f}, {75000.0f, 1.0f}, {100000.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "impulse " << c.impulse);
        // Zero means no cap; with a cap of 0.75 m the 1 m rows would fail.
        parts.damage->maximumDamage = 0.0f;
        detector->calls = 0;
        // Dents add up, so the one from the previous row has to go before the next is measured.
        parts.damage->RequestRepair();
        Frames(1);
        const std::size_t movedBefore = parts.damage->DamageSummary().vertices;
        ASSERT_EQ(movedBefore, 0u);
        HitAndApply(kContact, c.impulse);
        EXPECT_NEAR(Displacement(*parts.damage, 0, 0), c.displacement, 1e-5f);
        // This holds for the 3749 row too: a hit too weak to dent still counts as accepted and
        // reaches the detector.
        EXPECT_EQ(detector->calls, 1);
        EXPECT_EQ(parts.meshes[0]->mesh()->vertexView()[0], parts.damage->damagedMeshData()[0].meshVerts[0]);
    }
}

TEST_F(VHX_DamageTest, FilteredLayerAndDisabledComponentTakeNothingAndTellNobody) {
    parts.damage->damageFilter = physics::LayerMask::Of(3);
    // Layer 4 is outside the mask, which lets through layer 3 alone. The impulse is far above the
    // threshold, so the filter is what stops the hit.
    HitAndApply(kContact, 75000.0f, 4);
    EXPECT_EQ(parts.damage->DamageSummary().vertices, 0);
    EXPECT_EQ(detector->calls, 0);
    EXPECT_FALSE(parts.damage->deformingNow());

    // With all layers let through again, the disabled state is the one thing left that can refuse
    // the hit.
    parts.damage->damageFilter = physics::LayerMask::Everything();
    parts.damage->SetEnabled(false);
    HitAndApply(kContact, 75000.0f);
    EXPECT_EQ(parts.damage->DamageSummary().vertices, 0);
    EXPECT_EQ(detector->calls, 0);
    EXPECT_EQ(parts.part->strength(), parts.part->maxStrength);
}

TEST_F(VHX_DamageTest, DentFallsOffWithDistanceAndIsCappedAtTheMaximum) {
    struct Case {
        const char* what;
        float maximumDamage;
        std::size_t vertex;
        float displacement;
    };
    // The uncapped push at the contact is 1 m and falls off linearly to the radius: at 0.375 m it
    // is (1 - 0.375 / 0.75) * 1 = 0.5 m.
    const Case cases[] = {
        {"at the contact, 1 m capped to 0.75 m", 0.75f, 0, 0.75f},
        {"at the contact, no cap", 0.0f, 0, 1.0f},
        {"at half the radius", 0.0f, 1, 0.5f},
        {"exactly at the radius", 0.0f, 2, 0.0f},
        {"beyond the radius", 0.0f, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parts.damage->RequestRepair();
        Frames(1);
        parts.damage->maximumDamage = c.maximumDamage;
        HitAndApply(kContact, 75000.0f);
        EXPECT_NEAR(Displacement(*parts.damage, 0, c.vertex), c.displacement, 1e-5f);
    }
    // The push is away from the contact as seen from the car's centre.
    const Vector3 moved = parts.damage->damagedMeshData()[0].meshVerts[0] - kContact;
    // The last case ran without a cap, so vertex 0 has moved 1 m from the contact towards the
    // car's origin. The dot product is then minus the length of kContact, about -2.15.
    EXPECT_LT(Vector3::Dot(moved, kContact), 0.0f);
}

// The push runs from the contact towards the car's origin, so a contact at the origin has no
// direction to push in. The vertices lie at most 0.1 m away, so distance alone would not spare
// them.
TEST_F(VHX_DamageTest, ContactAtTheCarOriginMovesNothing) {
    parts.damage->meshFilters.clear();
    const auto mesh = MakeMesh("Core", {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}});
    auto& object = engine::GameObject::Create("Core", &parts.car->transform());
    parts.damage->meshFilters.emplace_back(&object.AddComponent<render::MeshFilter>(mesh));
    HitAndApply({0, 0, 0}, 75000.0f);
    EXPECT_EQ(parts.damage->DamageSummary().vertices, 0);
}

TEST_F(VHX_DamageTest, ThreeCollisionsInThreeFramesAllShow) {
    parts.damage->maximumDamage = 0.0f;
    // Each hit of scaled impulse 1 pushes the contact vertex by 0.1 m times its falloff, which
    // shrinks as the vertex moves away from the contact.
    float expected = 0.0f;
    for (int i = 0; i < 3; ++i) {
        HitAndApply(kContact, 7500.0f);
        // The vertex starts at the contact, so its displacement is also its distance from it. The
        // sums run 0.1, then 0.1 + 0.1 * (1 - 0.1 / 0.75) = 0.187, then 0.262, short of the 0.3
        // that three equal pushes would give.
        expected += 0.1f * (1.0f - expected / 0.75f);
        SCOPED_TRACE(i);
        EXPECT_NEAR(Displacement(*parts.damage, 0, 0), expected, 1e-5f);
        const Vector3 shown = parts.meshes[0]->mesh()->vertexView()[0];
        EXPECT_EQ(shown, parts.damage->damagedMeshData()[0].meshVerts[0]);
    }
    EXPECT_GT(expected, 0.25f);
}

TEST_F(VHX_DamageTest, NormalsStayUnlessAskedFor) {
    // Takes normals from the undamaged shape as the baseline for both comparisons below.
    parts.meshes[0]->mesh()->RecalculateNormals();
    const auto before = parts.meshes[0]->mesh()->normals();
    HitAndApply(kContact, 75000.0f);
    EXPECT_EQ(parts.meshes[0]->mesh()->normals(), before);
    parts.damage->recalculateNormals = true;
    HitAndApply(kContact, 75000.0f);
    EXPECT_NE(parts.meshes[0]->mesh()->normals(), before);
}

TEST_F(VHX_DamageTest, WheelPushFallsOffWithSquaredDistanceAndEndsAtTheRadius) {
    carkit::WheelCollider* wheel = parts.car->AllWheels()[0];
    const physics::Bounds box = wheel->bounds();
    const Vector3 root = parts.car->transform().position();
    struct Case {
        const char* what;
        Vector3 world;   // contact
        float push;      // m at scaled impulse 10
    };
    // Starts at the box's largest corner, goes 2 m out along x and drops back to the centre's
    // height and depth. The nearest point of the box is then straight across on its x face,
    // exactly 2 m away.
    const Vector3 atRadius = box.max() + Vector3{2.0f, 0, 0} - Vector3{0, box.max().y - box.center.y, box.max().z - box.center.z};
    // The third case tests the boundary itself, so the squared distance must be exactly 4; a
    // rounding error could put the contact just inside the radius.
    ASSERT_EQ(wheel->bounds().SqrDistance(atRadius), 4.0f);
    // The full push is 10 / 30 = 0.333 m. A contact sqrt(2) m off the face has squared distance 2,
    // half of the squared radius 4, yet three quarters of the push remain: 0.25 m.
    const Case cases[] = {
        {"at the contact", box.center, 10.0f / 30.0f},
        {"squared ratio 0.5", Vector3{box.max().x + std::sqrt(2.0f), box.center.y, box.center.z}, 0.25f},
        {"exactly at the radius", atRadius, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The contacts were computed from the box of the unmoved wheel, so the wheel has to return
        // there before the next case.
        parts.damage->RequestRepair();
        Frames(1);
        engine::Collision hit = Hit(*parts.car, {}, 75000.0f);
        // Hit takes a car-local point, whereas these cases are given in world space, so the
        // contact is overwritten.
        hit.contacts[0].point = c.world;
        (void)root;
        parts.damage->OnCollision(hit);
        Frames(1);
        const Vector3 moved = parts.damage->damagedWheelData()[0].wheelPosition - parts.damage->originalWheelData()[0].wheelPosition;
        EXPECT_NEAR(moved.magnitude(), c.push, 2e-4f);
        EXPECT_EQ(wheel->transform().localPosition(), parts.damage->damagedWheelData()[0].wheelPosition);
    }
}

TEST_F(VHX_DamageTest, WheelPushedBeyondTheLimitComesOffOnceAndARepairPutsItBack) {
    carkit::WheelCollider* wheel = parts.car->AllWheels()[0];
    wheel->transform().SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));  // a mirrored wheel
    // A hit at the wheel's centre pushes it 0.333 m, so with a limit of 0.2 m the first hit
    // already takes it off.
    parts.damage->maximumDamage = 0.2f;
    std::size_t looseAfterFirst = 0;
    for (int i = 0; i < 2; ++i) {
        engine::Collision hit = Hit(*parts.car, {}, 75000.0f);
        hit.contacts[0].point = wheel->bounds().center;
        parts.damage->OnCollision(hit);
        Frames(1);
        if (i == 0) looseAfterFirst = parts.damage->looseWheels().size();
    }
    // At least one, not exactly one, because other wheels within reach of the same contact may
    // come off too.
    EXPECT_GE(looseAfterFirst, 1u);
    // The second hit pushes the same wheels beyond the limit again: no further copies.
    EXPECT_EQ(parts.damage->looseWheels().size(), looseAfterFirst);
    EXPECT_FALSE(wheel->enabled());
    EXPECT_FALSE(wheel->wheelModel->activeSelf());
    ASSERT_TRUE(parts.damage->looseWheels()[0]);
    EXPECT_TRUE(parts.damage->looseWheels()[0]->GetComponent<physics::Rigidbody>());
    EXPECT_TRUE(parts.damage->looseWheels()[0]->transform().Find("Mesh Collider"));
    EXPECT_EQ(parts.damage->DamageSummary().wheels >= 1, true);

    parts.damage->RequestRepair();
    Frames(1);
    EXPECT_TRUE(wheel->enabled());
    EXPECT_TRUE(wheel->wheelModel->activeSelf());
    // The repair sets the wheel to no rotation, although it stood at 180 degrees when it was hit.
    EXPECT_EQ(wheel->transform().localRotation(), engine::Quaternion::identity());
    EXPECT_EQ(wheel->transform().localPosition(), parts.damage->originalWheelData()[0].wheelPosition);
}

TEST_F(VHX_DamageTest, NoLimitMeansNoDetachment) {
    carkit::WheelCollider* wheel = parts.car->AllWheels()[0];
    // Zero switches the limit off; it does not mean that the slightest push detaches a wheel.
    parts.damage->maximumDamage = 0.0f;
    for (int i = 0; i < 5; ++i) {
        engine::Collision hit = Hit(*parts.car, {}, 75000.0f);
        hit.contacts[0].point = wheel->bounds().center;
        parts.damage->OnCollision(hit);
    }
    // No frame has run since the hits, so this looks at what the collisions themselves did.
    EXPECT_TRUE(parts.damage->looseWheels().empty());
    EXPECT_TRUE(wheel->enabled());
}

TEST_F(VHX_DamageTest, PartsAndLightsTakeForceByTheirRules) {
    carkit::DetachablePart& part = *parts.part;
    const Vector3 partAt = part.transform().position();
    const Vector3 lampAt = parts.lamps[0]->transform().position();
    struct Case {
        const char* what;
        bool colliders;
        Vector3 world;
        float partForce, lampForce;
    };
    // The scaled impulse of the hits below, 75000 / 7500, which is also the full force on a part
    // or lamp.
    const float s = 10.0f;
    // Without colliders a part takes full force 0.5 m from its position and none at its 1 m
    // radius. With colliders the distance counts from the box, whose top is 0.1 m above the part,
    // so a contact 1.1 m up is exactly at the radius and still gives half. Lamps have a radius of
    // 0.75 m.
    const Case cases[] = {
        {"part without colliders, inside", false, partAt + Vector3{0, 0.5f, 0}, s, 0.0f},
        {"part without colliders, at its radius", false, partAt + Vector3{0, 1.0f, 0}, 0.0f, 0.0f},
        {"part with colliders, at its radius: half", true, partAt + Vector3{0, 0.1f + 1.0f, 0}, s * 0.5f, 0.0f},
        {"lamp at the contact", false, lampAt, 0.0f, s},
        {"lamp at its radius", false, lampAt + Vector3{0, 0.75f, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Repairing the part and the lamps directly restores full strength without a frame, so the
        // strength lost below comes from one hit.
        part.OnRepair();
        for (auto* lamp : parts.lamps) lamp->OnRepair();
        if (c.colliders) {
            auto* box = part.GetComponent<physics::BoxCollider>();
            // The box stays on the object once added. What makes a later case count as one without
            // colliders is the cleared list, not a missing box.
            if (!box) box = &part.gameObject().AddComponent<physics::BoxCollider>(Vector3{}, Vector3{0.2f, 0.2f, 0.2f});
            part.colliders = std::vector<engine::Ref<physics::Collider>>{box};
        } else {
            part.colliders.reset();
        }
        engine::Collision hit = Hit(*parts.car, {}, 75000.0f);
        hit.contacts[0].point = c.world;
        parts.damage->OnCollision(hit);
        EXPECT_NEAR(part.maxStrength - part.strength(), c.partForce, 1e-3f);
        EXPECT_NEAR(parts.lamps[0]->maxStrength - parts.lamps[0]->strength(), c.lampForce, 1e-3f);
    }
}

TEST_F(VHX_DamageTest, EmptyColliderArrayCountsAsNone) {
    // The list is set but empty, unlike the cleared one above. The part must still be measured
    // from its position and take the full force of 10.
    parts.part->colliders = std::vector<engine::Ref<physics::Collider>>{};
    engine::Collision hit = Hit(*parts.car, {}, 75000.0f);
    hit.contacts[0].point = parts.part->transform().position();
    parts.damage->OnCollision(hit);
    EXPECT_NEAR(parts.part->maxStrength - parts.part->strength(), 10.0f, 1e-4f);
}

TEST_F(VHX_DamageTest, RepairRestoresEverythingAndOnlyAfterDamage) {
    // Before any damage the request does nothing and stays set.
    parts.damage->RequestRepair();
    Frames(1);
    // With nothing to repair, the request is not used up: it stays set until a damaging hit
    // withdraws it.
    EXPECT_TRUE(parts.damage->repairNow());
    EXPECT_TRUE(parts.damage->repaired());

    HitAndApply(kContact, 75000.0f);  // withdraws the request
    EXPECT_FALSE(parts.damage->repairNow());
    EXPECT_GT(parts.damage->DamageSummary().vertices, 0);
    // Broken by hand, so that the repair has to clear the broken state whether or not the hit
    // reached this lamp.
    parts.lamps[0]->SetBroken(true);
    parts.damage->RequestRepair();
    Frames(1);
    EXPECT_EQ(parts.meshes[0]->mesh()->vertices(), Panel()->vertices());
    EXPECT_EQ(parts.damage->DamageSummary().vertices, 0);
    EXPECT_FALSE(parts.lamps[0]->broken());
    EXPECT_EQ(parts.part->strength(), parts.part->maxStrength);
    EXPECT_TRUE(parts.damage->repaired());
    EXPECT_FALSE(parts.damage->repairNow());
}

TEST_F(VHX_DamageTest, SameFrameOrderOfRepairAndCollision) {
    // A damaging collision after the request withdraws it: the damage shows.
    HitAndApply(kContact, 75000.0f);
    parts.damage->RequestRepair();
    // The scaled impulse is 7500 / 7500 = 1, above the 0.5 threshold, so this hit counts as
    // damaging.
    parts.damage->OnCollision(Hit(*parts.car, kContact, 7500.0f));
    Frames(1);
    EXPECT_GT(parts.damage->DamageSummary().vertices, 0);
    EXPECT_NE(parts.meshes[0]->mesh()->vertices(), Panel()->vertices());

    // A request after the collision: the repair runs first, the apply after it, and the car ends
    // the frame undamaged.
    parts.damage->OnCollision(Hit(*parts.car, kContact, 7500.0f));
    parts.damage->RequestRepair();
    Frames(1);
    EXPECT_EQ(parts.meshes[0]->mesh()->vertices(), Panel()->vertices());
}

// Has no car of its own, so that a test can choose the meshes and add objects before the first
// frame, when the component collects them.
class VHX_DamageSetUpTest : public DamageTest {};

TEST_F(VHX_DamageSetUpTest, TakesOnlyReadableBodyMeshesAndSkipsWheelsAndText) {
    auto hidden = MakeMesh("Gpu Only", {{0, 0, 0}});
    hidden->isReadable = false;
    CarParts car = MakeDamageCar({Panel(), hidden, MakeMesh("Plate", {{0, 0.2f, -2.0f}})});
    // Added before the first frame, since the component picks its meshes then. Of the three meshes
    // one is unreadable and one carries text, which leaves the panel.
    car.meshes[2]->gameObject().AddComponent<render::TextMesh>().text = "DUNE 1";
    Frames(1);
    ASSERT_EQ(car.damage->meshFilters.size(), 1u);
    EXPECT_EQ(car.damage->meshFilters[0].Get(), car.meshes[0]);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Not deformable mesh detected. Mesh of the Gpu Only isReadable is false; Read/Write must be "
                             "enabled in import settings for this model to use with damage component!"));
    EXPECT_EQ(car.damage->wheels.size(), 4u);
    EXPECT_EQ(car.damage->lights.size(), 2u);
    EXPECT_EQ(car.damage->parts.size(), 1u);
    EXPECT_EQ(car.damage->saveName, "Car");
    // The copies are the object's own mesh instance, not the shared asset.
    EXPECT_TRUE(car.meshes[0]->hasInstance());
    EXPECT_TRUE(car.meshes[0]->mesh()->isDynamic());
}

// The dent rule for one vertex, written plainly, against the block-wise four-wide dent.
TEST_F(VHX_DamageSetUpTest, DentOfALargeMeshFollowsThePerVertexRule) {
    const auto mesh = MakeMesh("Grid", FrontGrid(61));
    CarParts parts = MakeDamageCar({mesh});
    Frames(1);
    VHX_Damage& d = *parts.damage;
    std::vector<Vector3> expected = mesh->vertices();
    const std::vector<Vector3> original = expected;
    struct HitCase {
        Vector3 at;
        float impulse;
    };
    const HitCase hits[] = {{{0.1f, 0.7f, 2.0f}, 75000.0f}, {{0.3f, 0.8f, 2.0f}, 40000.0f}, {{-0.8f, 0.4f, 2.05f}, 20000.0f}};
    for (const HitCase& h : hits) {
        d.OnCollision(Hit(*parts.car, h.at, h.impulse));
        const Vector3 dir = -h.at.normalized();
        // The three hits scale to 10, 5.33 and 2.67. All are above 0.5, so this form leaves out
        // the lower threshold.
        const float s = std::min(h.impulse / 7500.0f, 10.0f), r = d.deformationRadius;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Vector3& v = expected[i];
            // The distance counts from where earlier hits have left the vertex, not from its
            // original place, so the order of the hits matters.
            const float d2 = (v - h.at).sqrMagnitude();
            if (d2 > r * r) continue;
            v += dir * ((1.0f - std::clamp(std::sqrt(d2) / r, 0.0f, 1.0f)) * s) * (d.deformationMultiplier / 10.0f);
            const Vector3 offset = v - original[i];
            // The cap holds for the total offset from the original shape, not for a single hit.
            // This form relies on a maximum above zero: at zero it would pin the vertices in
            // place, whereas the component then applies no cap.
            if (offset.sqrMagnitude() > d.maximumDamage * d.maximumDamage) v = original[i] + offset.normalized() * d.maximumDamage;
        }
    }
    const auto damaged = d.damagedMeshData();
    ASSERT_EQ(damaged.size(), 1u);
    int moved = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance leaves room for rounding, as the four-wide form need not give the same
        // last bits.
        ASSERT_NEAR((damaged[0].meshVerts[i] - expected[i]).magnitude(), 0.0f, 2e-6f);
        moved += !(expected[i] == original[i]);
    }
    // Guards against a comparison that passes because the hits missed the mesh.
    EXPECT_GT(moved, 500);
}

TEST_F(VHX_DamageSetUpTest, CarWithoutReadableMeshStillDamagesWheelsPartsAndLights) {
    CarParts car = MakeDamageCar({});
    Frames(1);
    EXPECT_TRUE(car.damage->meshFilters.empty());
    engine::Collision hit = Hit(*car.car, {}, 75000.0f);
    // At the part's own position the hit has full force, and the strength drops within the call,
    // so no frame is needed before the check.
    hit.contacts[0].point = car.part->transform().position();
    car.damage->OnCollision(hit);
    EXPECT_LT(car.part->strength(), car.part->maxStrength);
}

TEST_F(VHX_DamageSetUpTest, TheCarKitHandsEveryCollisionToTheDamagePart) {
    CarParts car = MakeDamageCar({Panel()});
    auto& detector = car.car->gameObject().AddComponent<CrashDetector>();
    Frames(1);
    // Sent through the game object instead of the component, to test that the car passes it on.
    car.car->gameObject().SendCollisionEnter(Hit(*car.car, kContact, 75000.0f));
    EXPECT_TRUE(car.damage->deformingNow());
    EXPECT_EQ(detector.calls, 1);
    // Also while the part is off: it decides itself to take nothing.
    car.damage->SetEnabled(false);
    car.damage->RequestRepair();
    Frames(1);
    car.car->gameObject().SendCollisionEnter(Hit(*car.car, kContact, 75000.0f));
    EXPECT_EQ(detector.calls, 1);
    // An accepted hit this strong would have withdrawn the request, so its survival shows that the
    // disabled part ignored the collision.
    EXPECT_TRUE(car.damage->repairNow());
}

TEST_F(VHX_DamageSetUpTest, NearestVertexHelpersAgree) {
    CarParts car = MakeDamageCar({Panel()});
    Frames(1);
    // Without an octree the helper logs a warning and returns the zero vector, so a caller cannot
    // tell this from a real vertex at the origin.
    EXPECT_EQ(car.damage->NearestVertexWithOctree(0, kContact, nullptr), Vector3{});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Invalid Octree or mesh index."));
    // The point is 0.10 m from the vertex at 0.75 and 0.05 m from the one at 0.9, so the last
    // vertex is nearest. The query is in world space, the answer in the mesh's own.
    const Vector3 world = car.car->transform().TransformPoint(kContact + Vector3{0.85f, 0, 0});
    const Vector3 farthest = kContact + Vector3{0.9f, 0, 0};
    EXPECT_EQ(VHX_Damage::NearestVertexRaw(car.meshes[0]->transform(), *car.meshes[0], world), farthest);
    auto pending = car.damage->NearestVertex(car.meshes[0]->transform(), *car.meshes[0], world);
    // The search waits as a pool job, and its value may be read once that job has run.
    EXPECT_FALSE(pending->isDone());
    pool->RunPending();
    ASSERT_TRUE(pending->isDone());
    EXPECT_EQ(pending->value(), farthest);
}

TEST_F(VHX_DamageSetUpTest, TheDetailLevelSwitchesDamageOffWhenFarAndOnWhenNear) {
    CarParts car = MakeDamageCar({Panel()});
    auto& lod = engine::GameObject::Create("LOD", &car.car->transform()).AddComponent<VHX_Lod>();
    lod.lodFactor = 1.0f;  // level 0 below 75 m
    auto& camera = engine->CreateObject("Main Camera");
    manager->SetMainCamera(&camera);
    struct Step {
        float metres;
        bool on;
    };
    // 80 m lies past the 75 m limit and switches damage off, 300 m checks that it stays off
    // farther out, and 20 m that it comes back.
    for (const Step& s : {Step{10.0f, true}, Step{80.0f, false}, Step{300.0f, false}, Step{20.0f, true}}) {
        SCOPED_TRACE(s.metres);
        // Placed from the car's current position, so the distance holds even if the car has moved
        // in earlier frames.
        camera.transform().SetPosition(car.car->transform().position() + Vector3{0, 0, s.metres});
        Frames(1);
        EXPECT_EQ(car.damage->enabled(), s.on);
    }
}

} // namespace
} // namespace damage_test
