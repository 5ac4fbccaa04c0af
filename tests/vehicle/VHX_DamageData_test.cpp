/*
 * Exercises saving, loading and deleting a car's damage record, a JSON text with original and
 * damaged mesh vertices, wheel poses and lamp states. The tests dent a car with a made-up
 * collision, save, change the car further and load, then compare vertices bit by bit. A record
 * that cannot be read or does not match the car must leave it untouched. The same record is also
 * sent through the worker pool, where the test itself decides when workers and frames run.
 */
#include "vehicle/VHX_DamageData.h"

#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineClient.h"
#include "tests/vehicle/DamageFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace damage_test {
namespace {

constexpr Vector3 kFront{0.0f, 0.8f, 2.0f};

// Values a float round trip gets wrong most easily.
std::shared_ptr<render::Mesh> Awkward() {
    // The values cover a negative zero, numbers below the normal float range, one near its upper
    // end, and fractions without an exact binary form. 16777217 is 2^24 + 1, which a float already
    // rounds to 16777216.
    return MakeMesh("Awkward", {{-0.0f, 1e-38f, 3.4e38f}, {0.1f, -0.1f, 1.0f / 3.0f}, {0.0f, 0.8f, 2.0f},
                                {std::numeric_limits<float>::denorm_min(), 16777217.0f, -2.5f}});
}

bool BitIdentical(const std::vector<VHX_Damage::OriginalMeshVerts>& a, const std::vector<VHX_Damage::OriginalMeshVerts>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t m = 0; m < a.size(); ++m) {
        if (a[m].meshVerts.size() != b[m].meshVerts.size()) return false;
        // Bytes are compared because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        // The size check before it keeps memcmp inside both arrays.
        if (std::memcmp(a[m].meshVerts.data(), b[m].meshVerts.data(), a[m].meshVerts.size() * sizeof(Vector3)) != 0) return false;
    }
    return true;
}

class VHX_DamageDataTest : public DamageTest {
protected:
    VHX_DamageDataTest() {
        car = MakeDamageCar({MakeMesh("Front", FrontGrid(12)), Awkward()}, "Sandviper");
        Frames(1);
    }
    void Dent(float impulse = 30000.0f) {
        car.damage->OnCollision(Hit(*car.car, kFront, impulse));
        Frames(1);
    }
    // The key is the save name followed by "_DamageData".
    std::string Stored() const { return prefs::Prefs::GetString("Sandviper_DamageData"); }
    CarParts car;
};

TEST_F(VHX_DamageDataTest, RoundTripGivesTheSavedStateBitForBitAndTheSameText) {
    Dent();
    car.lamps[1]->SetBroken(true);
    car.damage->Save();
    const std::string text = Stored();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Damage Saved For Sandviper"));
    // auto makes copies here, so the dent that follows cannot change the state to compare with.
    const auto savedDamaged = car.damage->damagedMeshData();
    const auto savedOriginal = car.damage->originalMeshData();

    Dent(75000.0f);  // further damage after the save
    // The lamps are swapped against the saved state, so the load has to mend one and break the
    // other.
    car.lamps[1]->OnRepair();
    car.lamps[0]->SetBroken(true);
    car.damage->Load();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Damage data loaded on vehicle named: Sandviper"));
    EXPECT_TRUE(BitIdentical(car.damage->damagedMeshData(), savedDamaged));
    EXPECT_TRUE(BitIdentical(car.damage->originalMeshData(), savedOriginal));
    // Shown at once, lights as stored (also a broken one comes back whole).
    EXPECT_EQ(car.meshes[0]->mesh()->vertexView(), savedDamaged[0].meshVerts);
    EXPECT_FALSE(car.lamps[0]->broken());
    EXPECT_TRUE(car.lamps[1]->broken());

    // Saving what was just loaded must give the same text, which shows that neither the numbers
    // nor their order drift over repeated rounds.
    car.damage->Save();
    EXPECT_EQ(Stored(), text);
}

TEST_F(VHX_DamageDataTest, StoredTextHasTheFiveMembersInOrder) {
    car.damage->Save();
    const std::string text = Stored();
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(text.rfind("{\"originalMeshData\":[{\"meshVerts\":[{\"x\":", 0), 0u) << text.substr(0, 80);
    std::size_t at = 0;
    for (const char* key : {"\"damagedMeshData\":", "\"originalWheelData\":[{\"wheelPosition\":{\"x\":",
                            "\"wheelRotation\":{\"x\":", "\"w\":", "\"damagedWheelData\":", "\"lightData\":[false,false]}"}) {
        SCOPED_TRACE(key);
        // Each search starts where the last key was found, so a key that came earlier in the text
        // than its predecessor would not be found.
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
}

TEST_F(VHX_DamageDataTest, RecordsThatDoNotReadOrDoNotFitAreRefusedWhole) {
    Dent();
    car.damage->Save();
    const std::string good = Stored();
    Dent(75000.0f);
    // Taken after the second dent, so the car differs from the good record and even a partly
    // installed one would show.
    const auto before = car.damage->damagedMeshData();
    const auto shownBefore = car.meshes[0]->mesh()->vertices();

    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    // Cuts out the first vertex from its opening brace to its closing one; the + 1 takes in the
    // closing brace.
    const std::string firstVertex = good.substr(good.find("{\"x\":"), good.find('}', good.find("{\"x\":")) - good.find("{\"x\":") + 1);
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Two failures are told apart: a text that cannot be read as a record, and a readable one
    // whose counts differ from the car's. The cases keep pointers into these two strings, so both
    // must outlive the array.
    const std::string notFound = "Damage data couldn't found on the vehicle named: Sandviper!";
    const std::string doesNotFit = "Damage data of the vehicle named: Sandviper does not fit it and is ignored";
    const Case cases[] = {
        {"empty", "", notFound.c_str()},
        {"null", "null", notFound.c_str()},
        {"empty object", "{}", notFound.c_str()},
        {"truncated", good.substr(0, good.size() / 2), notFound.c_str()},
        {"vertices not an array", replace("\"meshVerts\":[", "\"meshVerts\":\"abc\",\"x\":["), notFound.c_str()},
        {"a number beyond float", replace(firstVertex, "{\"x\":1e999,\"y\":0,\"z\":0}"), notFound.c_str()},
        {"one vertex short", replace(firstVertex + ",", ""), doesNotFit.c_str()},
        {"a mesh more", replace("{\"meshVerts\":[", "{\"meshVerts\":[]},{\"meshVerts\":["), doesNotFit.c_str()},
        {"one wheel fewer", replace("\"damagedWheelData\":[{", "\"damagedWheelData\":[{\"wheelPosition\":{\"x\":0,\"y\":0,\"z\":0}},{"),
         doesNotFit.c_str()},
        {"lights missing", replace(",\"lightData\":[false,false]", ""), notFound.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so an error from an earlier load cannot satisfy the check.
        log.Clear();
        prefs::Prefs::SetString("Sandviper_DamageData", c.text);
        car.damage->Load();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << log.Dump();
        EXPECT_TRUE(BitIdentical(car.damage->damagedMeshData(), before));
        EXPECT_EQ(car.meshes[0]->mesh()->vertices(), shownBefore);
        EXPECT_FALSE(log.Contains("Damage data loaded"));
    }
}

TEST_F(VHX_DamageDataTest, ExtraLightEntriesAreIgnored) {
    car.damage->Save();
    std::string text = Stored();
    // 25 is the length of the text being replaced. Four entries then meet two lamps; the first two
    // are applied and the rest dropped, whereas a record without lightData is refused.
    text.replace(text.find("\"lightData\":[false,false]"), 25, "\"lightData\":[true,true,true,true]");
    prefs::Prefs::SetString("Sandviper_DamageData", text);
    car.damage->Load();
    EXPECT_TRUE(car.lamps[0]->broken());
    EXPECT_TRUE(car.lamps[1]->broken());
    EXPECT_TRUE(log.Contains("Damage data loaded on vehicle named: Sandviper"));
}

TEST_F(VHX_DamageDataTest, RecordOfAnotherCarIsRefused) {
    // A grid of 14 has 14 x 14 = 196 vertices, the count in the expected message, against 144 for
    // the grid of 12 in the fixture's car.
    CarParts other = MakeDamageCar({MakeMesh("Front", FrontGrid(14)), Awkward()}, "Mirage GT");
    Frames(1);
    Dent();
    car.damage->Save();
    prefs::Prefs::SetString("Mirage GT_DamageData", Stored());
    const auto before = other.damage->damagedMeshData();
    other.damage->Load();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Damage data of the vehicle named: Mirage GT does not fit it and is ignored: mesh 0 has 196 vertices"))
        << log.Dump();
    EXPECT_TRUE(BitIdentical(other.damage->damagedMeshData(), before));
}

TEST_F(VHX_DamageDataTest, DeleteThenLoadAndTheEmptySaveName) {
    car.damage->Save();
    car.damage->Delete();
    EXPECT_FALSE(prefs::Prefs::HasKey("Sandviper_DamageData"));
    // A deleted record gives the same error as an unreadable one.
    car.damage->Load();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Damage data couldn't found on the vehicle named: Sandviper!"));

    car.damage->saveName.clear();
    car.damage->Save();
    // With no save name only the suffix is left as the key, so cars without a name would share one
    // record.
    EXPECT_TRUE(prefs::Prefs::HasKey("_DamageData"));
}

TEST_F(VHX_DamageDataTest, NoDamagePartOnTheCar) {
    auto& bare = MakeCar({}, {}, "Bare");
    // Called directly, because a car without the damage part has no component to save through. The
    // call logs an error and stores nothing.
    VHX_DamageData::SaveDamageRaw(bare, "Bare");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Damage component couldn't found on the vehicle named: Bare!"));
    EXPECT_FALSE(prefs::Prefs::HasKey("Bare_DamageData"));
}

TEST_F(VHX_DamageDataTest, TaskFormsStoreAndInstallTheSameRecord) {
    Dent();
    car.damage->Save();
    const std::string raw = Stored();
    // The record written without threads stays in raw as the reference; its key is removed so that
    // the threaded save must create it anew.
    prefs::Prefs::DeleteKey("Sandviper_DamageData");
    const auto saved = car.damage->damagedMeshData();

    Threaded(true);
    car.damage->Save();
    EXPECT_FALSE(prefs::Prefs::HasKey("Sandviper_DamageData"));  // assembled on a worker first
    pool->RunPending();
    Frames(1);
    EXPECT_EQ(Stored(), raw);

    Dent(75000.0f);
    // Three rounds of worker and frame let the heavier dent finish before the load, so that its
    // pending work cannot land on top of the loaded arrays.
    pool->RunPending();
    Frames(1);
    pool->RunPending();
    Frames(1);
    pool->RunPending();
    Frames(1);
    car.damage->Load();
    pool->RunPending();  // installs the arrays
    Frames(1);           // resumes: lights and the threaded apply
    // The threaded apply needs further rounds before the mesh itself shows the loaded vertices.
    for (int i = 0; i < 4; ++i) {
        pool->RunPending();
        Frames(1);
    }
    EXPECT_TRUE(BitIdentical(car.damage->damagedMeshData(), saved));
    EXPECT_EQ(car.meshes[0]->mesh()->vertexView(), saved[0].meshVerts);
    EXPECT_TRUE(log.Contains("Damage data loaded on vehicle named: Sandviper"));
}

// A client in a room as actor 3: a car owned by actor 4 is a remote copy.
struct InRoomClient : net::OfflineClient {
    net::Player me;
    InRoomClient() { me.actorNumber = 3; }
    bool InRoom() const override { return true; }
    const net::Player& LocalPlayer() const override { return me; }
};

TEST_F(VHX_DamageDataTest, RemoteCopyNeverSavesLoadsOrDeletes) {
    // Saved while the car is still local, so there is a record that the copy could wrongly
    // overwrite, load or delete.
    car.damage->Save();
    const std::string stored = Stored();
    car.car->gameObject().AddComponent<net::NetworkView>().SetOwnerActor(4);
    net::Network::Use(std::make_unique<InRoomClient>());
    // Moves the car away from its stored state; without this dent a wrong save or load would
    // change nothing and go unnoticed.
    Dent(75000.0f);
    car.damage->Save();
    EXPECT_EQ(Stored(), stored);
    const auto before = car.damage->damagedMeshData();
    car.damage->Load();
    EXPECT_TRUE(BitIdentical(car.damage->damagedMeshData(), before));
    car.damage->Delete();
    EXPECT_TRUE(prefs::Prefs::HasKey("Sandviper_DamageData"));
    // The client was set through a static call and would outlast this test, leaving later ones in
    // the room.
    net::Network::Use(nullptr);
}

} // namespace
} // namespace damage_test
