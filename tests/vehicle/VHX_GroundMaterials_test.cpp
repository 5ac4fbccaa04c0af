/*
 * Tests the ground table from its lookup rules through its JSON asset to cars driving on it. The
 * first tests build or load a table and check which row a ground gets, when the disk is read, and
 * how bad values are replaced. The car tests then apply a table to real cars and measure grip and
 * wheel particles on asphalt and ice. The loaded table, the vehicle settings and the asset
 * directory are process-wide, so the tests that load assets reset them and restore the directory
 * before they end.
 */
#include "vehicle/VHX_GroundMaterials.h"

#include "platform/carkit/SurfaceTable.h"
#include "platform/carkit/VehicleSettings.h"
#include "platform/carkit/VehicleParticles.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/json/Json.h"
#include "platform/json/SettingsAssets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "tests/platform/carkit/CarFixture.h"
#include "tests/support/LogCapture.h"
#include "vehicle/VHX_WheelSlipParticles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using carkit::CarController;
using Row = VHX_GroundMaterials::GroundMaterialFrictions;

// Sets just the four values the tests vary; the row's other fields, such as slip, damp and volume,
// keep their defaults.
Row MakeRow(std::string material, float forward, float sideways, std::string particles = {}) {
    Row row;
    row.groundMaterial = std::move(material);
    row.forwardStiffness = forward;
    row.sidewaysStiffness = sideways;
    row.groundParticles = std::move(particles);
    return row;
}

TEST(VHX_GroundMaterialsTable, RowsByGroundWithTheFirstForEveryOther) {
    VHX_GroundMaterials table;
    // With no rows there is no first row to fall back on, so Find gives null, yet the surface
    // table still answers with a stiffness of 1.
    EXPECT_EQ(table.Find("asphalt"), nullptr);
    EXPECT_EQ(table.ToSurfaceTable()->Lookup("asphalt").forwardStiffness, 1.0f);

    // The second ice row has values far from the first, so a lookup that let a later duplicate win
    // would give 9 instead of 0.2. The last row has an empty name and must not become the
    // fallback.
    table.frictions = {MakeRow("asphalt", 1.0f, 1.0f), MakeRow("ice", 0.2f, 0.3f), MakeRow("ice", 9.0f, 9.0f),
                       MakeRow("", 5.0f, 5.0f)};
    // Differs from the default damp of 1, so the damp check below can tell the ice row from the
    // others.
    table.frictions[1].damp = 0.5f;
    struct Case {
        const char* ground;
        int row;
    };
    const auto surfaces = table.ToSurfaceTable();
    // Grass has no row and gets row 0. The empty ground also gets row 0, with stiffness 1,
    // although row 3 carries an empty name and stiffness 5.
    for (const Case c : {Case{"asphalt", 0}, Case{"ice", 1}, Case{"grass", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.ground);
        // Comparing addresses shows that Find points into the table's own rows, so changing the
        // size of frictions can leave an earlier result dangling.
        EXPECT_EQ(table.Find(c.ground), &table.frictions[static_cast<std::size_t>(c.row)]);
        const carkit::SurfaceFriction& f = surfaces->Lookup(c.ground);
        EXPECT_FLOAT_EQ(f.forwardStiffness, table.frictions[static_cast<std::size_t>(c.row)].forwardStiffness);
        EXPECT_FLOAT_EQ(f.sidewaysStiffness, table.frictions[static_cast<std::size_t>(c.row)].sidewaysStiffness);
        EXPECT_FLOAT_EQ(f.damp, table.frictions[static_cast<std::size_t>(c.row)].damp);
    }
}

TEST(VHX_GroundMaterialsTable, AMissingTableIsLookedForOnceUntilAskedAgain) {
    const auto before = json::SettingsAssets::Directory();
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto directory = std::filesystem::temp_directory_path() / ("ground-table-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    json::SettingsAssets::SetDirectory(directory);

    // The directory is still empty, so this read misses, and the miss itself is what gets
    // remembered.
    EXPECT_EQ(VHX_GroundMaterials::Instance(), nullptr);
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the next read.
    std::ofstream(directory / "VHX_GroundMaterials.json")
        << R"({"frictions":[{"groundMaterial":"asphalt"},{"groundMaterial":"sand","sidewaysStiffness":0.5,)"
        << R"("groundParticles":"Particles/Dust"}],"terrainFrictions":[{"groundMaterial":"sand",)"
        << R"("splatmapIndexes":[{"index":2},{"index":3}]}]})";
    // Every wheel reads the table each step: the disk is not looked at again.
    EXPECT_EQ(VHX_GroundMaterials::Instance(), nullptr);
    VHX_GroundMaterials::SetInstance(nullptr); // look again
    const VHX_GroundMaterials* table = VHX_GroundMaterials::Instance();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->frictions.size(), 2u);
    EXPECT_FLOAT_EQ(table->frictions[0].slip, 0.25f); // defaults for what the asset leaves out
    EXPECT_FLOAT_EQ(table->frictions[1].sidewaysStiffness, 0.5f);
    EXPECT_EQ(table->frictions[1].groundParticles, "Particles/Dust");
    ASSERT_EQ(table->terrainFrictions.size(), 1u);
    EXPECT_EQ(table->terrainFrictions[0].splatmapIndexes[1].index, 3);
    // A second read returns the same object, not a freshly parsed copy.
    EXPECT_EQ(VHX_GroundMaterials::Instance(), table);

    // The stored form reads back the same.
    auto again = json::Read<VHX_GroundMaterials>(json::Write(*table));
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->frictions[1].groundMaterial, "sand");

    // Both the table and the loader's assets are dropped, so a later test does not start with this
    // directory's rows.
    VHX_GroundMaterials::SetInstance(nullptr);
    json::SettingsAssets::Clear();
    json::SettingsAssets::SetDirectory(before);
    std::filesystem::remove_all(directory);
}

// The loader forgetting its assets (tests, a new asset folder) leaves no reader with a freed table:
// the next read takes the table from the loader again.
TEST(VHX_GroundMaterialsTable, AfterTheLoaderForgetsItsAssetsTheTableIsReadAgain) {
    const auto before = json::SettingsAssets::Directory();
    const auto directory = std::filesystem::temp_directory_path() / ("ground-again-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "VHX_GroundMaterials.json") << R"({"frictions":[{"groundMaterial":"asphalt"}]})";
    std::ofstream(directory / "VehicleSettings.json") << R"({})";
    json::SettingsAssets::SetDirectory(directory);
    VHX_GroundMaterials::SetInstance(nullptr);
    carkit::VehicleSettings::SetInstance(nullptr);
    // Both assets have to be loaded here, or the Clear below would have nothing to forget.
    ASSERT_NE(VHX_GroundMaterials::Instance(), nullptr);
    ASSERT_NE(carkit::VehicleSettings::Instance(), nullptr);

    // SetInstance is deliberately not called after this, so the table has to notice by itself that
    // the loader has let go of its asset. The rewritten file has two rows where the first had one,
    // so a size of 2 proves a new read.
    json::SettingsAssets::Clear();
    std::ofstream(directory / "VHX_GroundMaterials.json")
        << R"({"frictions":[{"groundMaterial":"asphalt"},{"groundMaterial":"ice"}]})";
    const VHX_GroundMaterials* table = VHX_GroundMaterials::Instance();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frictions.size(), 2u);
    EXPECT_NE(carkit::VehicleSettings::Instance(), nullptr);

    std::filesystem::remove_all(directory);
    // The path is the same as before and Clear is not called. The null results show that neither
    // table outlives its files once the directory is set again.
    json::SettingsAssets::SetDirectory(directory);  // now without the files
    EXPECT_EQ(VHX_GroundMaterials::Instance(), nullptr);
    EXPECT_EQ(carkit::VehicleSettings::Instance(), nullptr);

    VHX_GroundMaterials::SetInstance(nullptr);
    carkit::VehicleSettings::SetInstance(nullptr);
    json::SettingsAssets::Clear();
    json::SettingsAssets::SetDirectory(before);
}

TEST(VHX_GroundMaterialsTable, AssetValuesOutsideTheirMeaningGiveWayToTheirDefaults) {
    // Made before the first read, because the messages are logged while the assets load.
    testing_support::LogCapture log;
    const auto before = json::SettingsAssets::Directory();
    const auto directory = std::filesystem::temp_directory_path() / ("bad-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    json::SettingsAssets::SetDirectory(directory);
    // Three values here are out of range: the stiffness of -1, the volume of 5 and the damp of
    // 1e30. Each falls back to 1 by itself, while the 0.2 beside them is kept.
    std::ofstream(directory / "VHX_GroundMaterials.json")
        << R"({"frictions":[{"groundMaterial":"ice","forwardStiffness":-1,"sidewaysStiffness":0.2,"volume":5},)"
        << R"({"groundMaterial":"mud","damp":1e30}]})";
    // A blink time of 0 becomes 0.5 and a response of -4 becomes 20; the intensity of 2.5 is valid
    // and stays.
    std::ofstream(directory / "VehicleSettings.json")
        << R"({"indicatorBlinkSeconds":0,"lightResponse":-4,"lowBeamIntensity":2.5})";

    const VHX_GroundMaterials* table = VHX_GroundMaterials::Instance();
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table->frictions[0].forwardStiffness, 1.0f);
    EXPECT_FLOAT_EQ(table->frictions[0].sidewaysStiffness, 0.2f); // a good value stays
    EXPECT_FLOAT_EQ(table->frictions[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(table->frictions[1].damp, 1.0f);
    const carkit::VehicleSettings* settings = carkit::VehicleSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->indicatorBlinkSeconds, 0.5f);
    EXPECT_FLOAT_EQ(settings->lightResponse, 20.0f);
    EXPECT_FLOAT_EQ(settings->lowBeamIntensity, 2.5f);
    for (const char* error : {"VHX_GroundMaterials: frictions[0].forwardStiffness is -1",
                              "VHX_GroundMaterials: frictions[0].volume is 5", "VHX_GroundMaterials: frictions[1].damp",
                              "VehicleSettings: indicatorBlinkSeconds is 0", "VehicleSettings: lightResponse is -4"}) {
        SCOPED_TRACE(error);
        EXPECT_EQ(log.Count(error), 1) << log.Dump();
    }
    // Five bad values give five lines in total, so nothing is logged for the good ones.
    EXPECT_EQ(log.lines().size(), 5u) << log.Dump();

    VHX_GroundMaterials::SetInstance(nullptr);
    carkit::VehicleSettings::SetInstance(nullptr);
    json::SettingsAssets::Clear();
    json::SettingsAssets::SetDirectory(before);
    std::filesystem::remove_all(directory);
}

// Real cars on a ground of asphalt (x < 0) and ice (x > 0), driven by the shared ground table.
class GroundTableCarTest : public carkit_test::CarTest {
protected:
    // The templates are registered under the same paths the rows name, so a wheel's particles can
    // be made from them. Ground tiles centred at x above 0 turn to ice; the others keep their
    // material.
    GroundTableCarTest() {
        for (const char* path : {"Particles/Smoke", "Particles/Spray"}) {
            engine->RegisterTemplate(path, [](engine::GameObject& root) {
                root.AddComponent<render::ParticleSystem>();
                root.AddComponent<VHX_WheelSlipParticles>();
            });
        }
        table.frictions = {MakeRow("asphalt", 1.0f, 1.0f, "Particles/Smoke"),
                           MakeRow("ice", 0.25f, 0.25f, "Particles/Spray")};
        for (auto* tile : engine::Engine::FindAll<physics::BoxCollider>())
            if (tile->gameObject().name() == "Ground" && tile->transform().position().x > 0.0f) tile->SetMaterial("ice");
    }
    // The particles part is attached before ApplyTo, which hands it the table's particle paths as
    // well as giving the car its surfaces.
    CarController& MakeTableCar(float x, const std::string& name) {
        CarController& car = MakeCar({}, {x, 0.0f, -100.0f}, name);
        engine::GameObject::Create("Particles", &car.transform()).AddComponent<carkit::VehicleParticles>();
        table.ApplyTo(car);
        return car;
    }
    // Gives null both when the wheel has no particles object at the moment and when that object
    // lacks a particle system.
    static render::ParticleSystem* ParticlesOf(const carkit::VehicleParticles& part, const carkit::WheelCollider& wheel) {
        engine::GameObject* made = part.CurrentParticles(wheel);
        return made ? made->GetComponent<render::ParticleSystem>() : nullptr;
    }
    VHX_GroundMaterials table;
};

TEST_F(GroundTableCarTest, IceGivesLessGripThanAsphalt) {
    CarController& onAsphalt = MakeTableCar(-50.0f, "Asphalt Car");
    CarController& onIce = MakeTableCar(50.0f, "Ice Car");
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    float asphaltSlip = 0.0f;
    float iceSlip = 0.0f;
    // The condition is never true, so this runs the full 3 seconds while the last function keeps
    // the peak slip of each car. Absolute values are used so that the sign of the slip does not
    // matter.
    RunUntil([] { return false; }, 3.0f, [&] {
        asphaltSlip = std::max(asphaltSlip, std::fabs(onAsphalt.rearAxle.left->forwardSlip()));
        iceSlip = std::max(iceSlip, std::fabs(onIce.rearAxle.left->forwardSlip()));
    });
    // Shows that the asphalt car really pulled away before the two are compared. At 25 on asphalt,
    // for example, the ice car has to stay below 15.
    EXPECT_GT(onAsphalt.speed(), 20.0f);
    EXPECT_LT(onIce.speed(), onAsphalt.speed() * 0.6f) << onIce.speed() << " vs " << onAsphalt.speed();
    EXPECT_GT(iceSlip, asphaltSlip);

    // Without the table every ground grips alike.
    onIce.surfaceTable = nullptr;
    onAsphalt.surfaceTable = nullptr;
    // Both cars go back to their first positions and stand for half a second without throttle,
    // then get the same 3 seconds of full throttle as before.
    onIce.Teleport({50.0f, 0.0f, -100.0f}, {});
    onAsphalt.Teleport({-50.0f, 0.0f, -100.0f}, {});
    driver->inputs = {};
    Seconds(0.5f);
    driver->inputs.throttleInput = 1.0f;
    Seconds(3.0f);
    EXPECT_NEAR(onIce.speed(), onAsphalt.speed(), 1.0f);
}

TEST_F(GroundTableCarTest, WheelParticlesEmitOnSlipAndFollowTheGroundTablesSurface) {
    CarController& car = MakeTableCar(-50.0f, "Drifter");
    auto* part = car.FindPart<carkit::VehicleParticles>();
    ASSERT_NE(part, nullptr);
    // The part knows the ice particles while the car is still on asphalt, because the map covers
    // the table's rows and not just the current ground.
    EXPECT_EQ(part->groundParticles.at("ice"), "Particles/Spray");
    Seconds(1.0f);
    const carkit::WheelCollider& wheel = *car.rearAxle.left;
    render::ParticleSystem* smoke = ParticlesOf(*part, wheel);
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->emission.enabled); // standing still
    // Taken as a baseline, so the later check counts only what was emitted after the throttle
    // opened.
    const long still = smoke->emittedCount();

    driver->inputs.throttleInput = 1.0f;
    Seconds(0.3f);
    ASSERT_TRUE(smoke->emission.enabled);
    EXPECT_GT(smoke->emittedCount(), still);
    EXPECT_GT(smoke->emission.rateOverTime, 2.5f); // the rate follows the slip

    // Slide onto ice: the wheel changes to the ice's particles and the smoke stops.
    for (auto* tile : engine::Engine::FindAll<physics::BoxCollider>())
        if (tile->gameObject().name() == "Ground") tile->SetMaterial("ice");
    // The throttle is still fully open here, so the wheel meets the new ground while already
    // slipping.
    Frames(2);
    render::ParticleSystem* spray = ParticlesOf(*part, wheel);
    ASSERT_NE(spray, nullptr);
    // The change of ground brings in a second particle system. The first one stays alive and just
    // stops emitting, which is why it can still be read below.
    EXPECT_NE(spray, smoke);
    EXPECT_FALSE(smoke->emission.enabled);
    // A count that stays put for half a second shows that the smoke has really stopped, beyond its
    // flag being off.
    const long smoked = smoke->emittedCount();
    Seconds(0.5f);
    EXPECT_EQ(smoke->emittedCount(), smoked);
    EXPECT_TRUE(spray->emission.enabled); // spinning on ice
    EXPECT_GT(spray->emittedCount(), 0);
}

} // namespace
