/*
 * Drives a car's part managers against a counting hub and checks what each change does to the car,
 * the loadout and the save count. MakeGarage builds the object tree, and Operations gives two
 * tests the same list of changes, each in a saving and a non-saving form. A saving call must
 * refresh the hub's loadout and then call Save if AutoSave is on, while a non-saving call leaves
 * the loadout for a later UpdateLoadout. The probes stand where projectors and glows would be, so
 * a test can read the material they were handed. Refused values must leave the loadout and the
 * save count as they were.
 */
#include "tests/platform/carkit/CarFixture.h"

#include "platform/carkit/CustomizationHub.h"
#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/WheelManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace carkit_test {
namespace {

using carkit::CustomizationLoadout;
using carkit::Material;
using carkit::MaterialRef;

// NaN compares false with everything, itself included, so a check of the form "below the minimum
// or above the maximum" lets it through. The NaN rows further down cover that.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A customizer stand-in that counts what it is asked to store.
struct CountingHub final : engine::Component, carkit::CustomizationHub {
    // GetLoadout hands out a reference to this object, so what a manager writes through it can be
    // read here directly.
    CustomizationLoadout loadout;
    int saves = 0;
    // On by default, so a count of zero saves in the other tests means that Save was not asked
    // for, not that it was switched off.
    bool autoSave = true;
    CustomizationLoadout& GetLoadout() override { return loadout; }
    void Save() override { ++saves; }
    bool AutoSave() const override { return autoSave; }
};

// What a decal or neon projector last received.
struct ProjectorProbe final : carkit::DecalHolder {
    // Null is also a meaningful value here: HideAll is expected to leave the projector with no
    // material.
    MaterialRef shown;
    void SetDecal(MaterialRef material) override { shown = std::move(material); }
};
struct GlowProbe final : carkit::NeonHolder {
    MaterialRef shown;
    void SetNeonMaterial(MaterialRef material) override { shown = std::move(material); }
};

// One car with a hub and every part manager but the upgrades, each with a few choices.
struct Garage {
    // These pointers only record where things are in the car's object tree. Garage never deletes
    // them, so it can be returned by value.
    CountingHub* hub = nullptr;
    carkit::PaintManager* paint = nullptr;
    carkit::WheelManager* wheel = nullptr;
    carkit::SpoilerManager* spoiler = nullptr;
    carkit::SirenManager* siren = nullptr;
    carkit::CustomizationManager* customization = nullptr;
    carkit::DecalManager* decal = nullptr;
    carkit::NeonManager* neon = nullptr;
    // Same order as the decal positions: 0 Front, 1 Back, 2 Left, 3 Right.
    std::vector<ProjectorProbe*> projectors;
    GlowProbe* glow = nullptr;
    carkit::CarController* car = nullptr;
};

// The same refs go into the managers' lists and into the calls, so a lookup by material has an
// entry to match. List order gives the expected index: kStripes and kRedGlow are second in their
// lists, hence index 1.
const MaterialRef kFlames = Material::Make("Flames");
const MaterialRef kStripes = Material::Make("Stripes");
const MaterialRef kBlueGlow = Material::Make("Blue", engine::Color::blue());
const MaterialRef kRedGlow = Material::Make("Red", engine::Color::red());

class PartManagerTest : public CarTest {
protected:
    // Builds from the top down, so the car and the hub are already above a manager when it is
    // added. The wheel, decal and neon lists are filled in after AddComponent, so the tests rely
    // on the managers reading them when a change is asked for. Tests that loop call this once per
    // round and do not remove the previous car, so each round must look only at its own hub.
    Garage MakeGarage(const std::string& name = "Car") {
        Garage g;
        g.car = &MakeCar({}, {}, name);
        auto& hubObject = engine::GameObject::Create("Customizer", &g.car->transform());
        g.hub = &hubObject.AddComponent<CountingHub>();
        auto child = [&](const char* n, engine::GameObject& parent) -> engine::GameObject& {
            return engine::GameObject::Create(n, &parent.transform());
        };
        g.paint = &child("Paint", hubObject).AddComponent<carkit::PaintManager>();
        g.wheel = &child("Wheels", hubObject).AddComponent<carkit::WheelManager>();
        g.wheel->wheels = {"Rim A", "Rim B"};
        auto& spoilers = child("Spoilers", hubObject);
        // Both parts have to exist before the manager is added below, because it collects them
        // from its children. Two parts make 0 and 1 the valid indexes and 2 the first one refused.
        child("Spoiler 0", spoilers);
        child("Spoiler 1", spoilers);
        g.spoiler = &spoilers.AddComponent<carkit::SpoilerManager>(); // takes its children as parts
        auto& sirens = child("Sirens", hubObject);
        child("Siren 0", sirens);
        child("Siren 1", sirens);
        g.siren = &sirens.AddComponent<carkit::SirenManager>();
        g.customization = &child("Customization", hubObject).AddComponent<carkit::CustomizationManager>();
        auto& decals = child("Decals", hubObject);
        // The projectors are in place before DecalManager is added to their parent, as with the
        // spoilers. Four of them make 3 the last valid position.
        for (const char* n : {"Front", "Back", "Left", "Right"}) g.projectors.push_back(&child(n, decals).AddComponent<ProjectorProbe>());
        g.decal = &decals.AddComponent<carkit::DecalManager>();
        g.decal->decals = {kFlames, kStripes};
        auto& neons = child("Neons", hubObject);
        g.glow = &child("Glow", neons).AddComponent<GlowProbe>();
        g.neon = &neons.AddComponent<carkit::NeonManager>();
        g.neon->neons = {kBlueGlow, kRedGlow};
        return g;
    }
};

// One change in both of its forms. inLoadout must be false for the loadout a new garage starts
// with, since the non-saving test expects false there even after the change was made.
struct Operation {
    const char* name;
    std::function<bool(Garage&)> saving;
    std::function<bool(Garage&)> withoutSave;
    std::function<bool(const CustomizationLoadout&)> inLoadout; // the change shows in the loadout
};

// Each value differs from the starting one, otherwise inLoadout could not tell a stored change
// from an untouched loadout. The decal row also checks that the front index is still -1, so a
// change written to the wrong side is caught.
std::vector<Operation> Operations() {
    // Captured by value in the paint row, because the returned functions outlive this local.
    const engine::Color red{1, 0, 0, 1};
    return {
        {"paint", [=](Garage& g) { return g.paint->Paint(red); }, [=](Garage& g) { return g.paint->PaintWithoutSave(red); },
         [=](const CustomizationLoadout& l) { return l.paint == red; }},
        {"wheel", [](Garage& g) { return g.wheel->ChangeWheels(1); },
         [](Garage& g) { return g.wheel->ChangeWheelsWithoutSave(1); },
         [](const CustomizationLoadout& l) { return l.wheel == 1; }},
        {"spoiler", [](Garage& g) { return g.spoiler->Upgrade(1); }, [](Garage& g) { return g.spoiler->UpgradeWithoutSave(1); },
         [](const CustomizationLoadout& l) { return l.spoiler == 1; }},
        {"siren", [](Garage& g) { return g.siren->Upgrade(0); }, [](Garage& g) { return g.siren->UpgradeWithoutSave(0); },
         [](const CustomizationLoadout& l) { return l.siren == 0; }},
        {"left decal", [](Garage& g) { return g.decal->Upgrade(2, kStripes); },
         [](Garage& g) { return g.decal->UpgradeWithoutSave(2, kStripes); },
         [](const CustomizationLoadout& l) { return l.decalIndexLeft == 1 && l.decalIndexFront == -1; }},
        {"neon", [](Garage& g) { return g.neon->Upgrade(kRedGlow); }, [](Garage& g) { return g.neon->UpgradeWithoutSave(kRedGlow); },
         [](const CustomizationLoadout& l) { return l.neonIndex == 1; }},
        {"front camber", [](Garage& g) { return g.customization->SetFrontCambers(-3.0f); },
         [](Garage& g) {
             // A copy with one field changed, so the other settings keep their current values and
             // the new camber reaches the car through ApplyWithoutSave alone.
             carkit::CustomizationData d = g.customization->data();
             d.cambersFront = -3.0f;
             return g.customization->ApplyWithoutSave(d);
         },
         [](const CustomizationLoadout& l) { return l.customizationData->cambersFront == -3.0f; }},
    };
}

// Seven operations with two settings each give fourteen garages. The loadout must be refreshed in
// both settings, since AutoSave decides only whether Save follows.
TEST_F(PartManagerTest, SavingOperationsRefreshTheLoadoutAndSaveWhileAutoSaveIsOn) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        for (bool autoSave : {true, false}) {
            SCOPED_TRACE(autoSave ? "auto save" : "no auto save");
            Garage g = MakeGarage();
            g.hub->autoSave = autoSave;
            // An assertion rather than an expectation: once the change is refused, the checks
            // after it say nothing.
            ASSERT_TRUE(op.saving(g));
            EXPECT_TRUE(op.inLoadout(g.hub->loadout));
            // An exact count, so a manager that saves twice for one change fails as well.
            EXPECT_EQ(g.hub->saves, autoSave ? 1 : 0);
        }
    }
}

TEST_F(PartManagerTest, NonSavingOperationsChangeTheCarOnly) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        Garage g = MakeGarage();
        ASSERT_TRUE(op.withoutSave(g));
        // Has to be read before any refresh, because a refresh is what carries the change over.
        EXPECT_FALSE(op.inLoadout(g.hub->loadout));
        EXPECT_EQ(g.hub->saves, 0);
        // What the car shows now goes into the loadout on the next refresh.
        CustomizationLoadout refreshed;
        // The element type is spelled out because the pointers have different types and a bare
        // braced list could not deduce a common one.
        for (carkit::PartManager* m : std::initializer_list<carkit::PartManager*>{
                 g.paint, g.wheel, g.spoiler, g.siren, g.customization, g.decal, g.neon})
            refreshed.UpdateLoadout(*m);
        // refreshed began as a default loadout unconnected to the hub, so the value can only have
        // come from the managers.
        EXPECT_TRUE(op.inLoadout(refreshed));
    }
}

TEST_F(PartManagerTest, ValuesTheCarCannotTakeChangeNothing) {
    // Many rows sit right at an edge. The lists hold two entries, so index 2 is one past the end,
    // and -2 is one below -1, the index that stands for no choice. Both forms of call appear,
    // since the non-saving one has to refuse bad values too.
    const struct {
        const char* name;
        std::function<bool(Garage&)> apply;
    } cases[] = {
        {"spoiler past the list", [](Garage& g) { return g.spoiler->Upgrade(2); }},
        {"spoiler below -1", [](Garage& g) { return g.spoiler->UpgradeWithoutSave(-2); }},
        {"siren 9999", [](Garage& g) { return g.siren->Upgrade(9999); }},
        {"wheel 9999", [](Garage& g) { return g.wheel->ChangeWheels(9999); }},
        {"decal position 4", [](Garage& g) { return g.decal->Upgrade(4, 0); }},
        {"decal index equal to the count", [](Garage& g) { return g.decal->Upgrade(0, 2); }},
        {"decal material not in the list", [](Garage& g) { return g.decal->Upgrade(0, Material::Make("Other")); }},
        {"neon index equal to the count", [](Garage& g) { return g.neon->UpgradeWithoutSave(2); }},
        {"neon material not in the list", [](Garage& g) { return g.neon->Upgrade(Material::Make("Green")); }},
        {"NaN paint", [](Garage& g) { return g.paint->Paint({kNaN, 0, 0, 1}); }},
        {"NaN camber", [](Garage& g) { return g.customization->SetFrontCambers(kNaN); }},
        {"suspension travel of 1e30 m", [](Garage& g) { return g.customization->SetRearSuspensionsDistances(1e30f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Garage g = MakeGarage();
        // Read from this car instead of assumed. Had NaN reached the axle, the comparison below
        // would fail, because NaN equals nothing.
        const float camberBefore = g.car->frontAxle.camber;
        EXPECT_FALSE(c.apply(g));
        EXPECT_EQ(g.hub->saves, 0);
        // The refusal has to come before the refresh: even the saving form must leave the loadout
        // equal to a default one.
        EXPECT_EQ(g.hub->loadout, CustomizationLoadout{});
        EXPECT_EQ(g.spoiler->index(), -1);
        EXPECT_EQ(g.neon->index(), -1);
        EXPECT_EQ(g.car->frontAxle.camber, camberBefore);
    }
}

// Chooses, hides and shows again on one garage, so each stage depends on the one before it.
TEST_F(PartManagerTest, PartsShowWhatIsChosenAndHideOnRequest) {
    Garage g = MakeGarage();
    ASSERT_TRUE(g.spoiler->Upgrade(1));
    EXPECT_FALSE(g.spoiler->parts[0]->activeSelf());
    EXPECT_TRUE(g.spoiler->parts[1]->activeSelf());
    // The first 0 is the position, Front, and the second is the list index, so projectors[0] must
    // show kFlames.
    ASSERT_TRUE(g.decal->Upgrade(0, 0));
    ASSERT_TRUE(g.neon->Upgrade(0));
    EXPECT_EQ(g.projectors[0]->shown, kFlames);
    EXPECT_EQ(g.glow->shown, kBlueGlow);

    // Spoilers are hidden by deactivating the part, decals and neons by handing over a null
    // material.
    g.spoiler->HideAll();
    g.decal->HideAll();
    g.neon->HideAll();
    EXPECT_FALSE(g.spoiler->parts[1]->activeSelf());
    EXPECT_EQ(g.projectors[0]->shown, nullptr);
    EXPECT_EQ(g.glow->shown, nullptr);
    EXPECT_EQ(g.spoiler->index(), 1); // the choice stays

    // ShowAll takes no argument, so it can bring back the earlier choice only if HideAll left that
    // choice in place.
    g.spoiler->ShowAll();
    g.decal->ShowAll();
    g.neon->ShowAll();
    EXPECT_TRUE(g.spoiler->parts[1]->activeSelf());
    EXPECT_EQ(g.projectors[0]->shown, kFlames);
    EXPECT_EQ(g.glow->shown, kBlueGlow);
}

// No spoiler has been chosen here, so the colour must reach the manager even while its index is
// -1.
TEST_F(PartManagerTest, PaintReachesTheSpoilers) {
    Garage g = MakeGarage();
    ASSERT_TRUE(g.paint->Paint({0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(g.spoiler->paint(), (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(PartManagerTest, CustomizationDataIsSharedWithTheLoadoutAndFilledFromTheCarOnce) {
    Garage g = MakeGarage();
    // Set before Initialize, because the record is not yet marked as initialized and so takes its
    // values from the car: 1.5 and 42000 must turn up in it.
    g.car->frontAxle.camber = 1.5f;
    g.car->rearAxle.suspension.spring = 42000.0f;
    g.customization->Initialize();
    // One object: what the manager changes is what the loadout holds.
    EXPECT_EQ(g.customization->sharedData(), g.hub->loadout.customizationData);
    EXPECT_TRUE(g.hub->loadout.customizationData->initialized);
    EXPECT_FLOAT_EQ(g.customization->data().cambersFront, 1.5f);
    EXPECT_FLOAT_EQ(g.customization->data().suspensionSpringForceRear, 42000.0f);
    // Filling the record from the car is not a change to store.
    EXPECT_EQ(g.hub->saves, 0);

    // A record that holds the car's values already is applied as it is.
    CustomizationLoadout stored;
    // The flag turns the direction round: values now go from the record to the car.
    stored.customizationData->initialized = true;
    stored.customizationData->cambersRear = -4.0f;
    stored.customizationData->TCS = true;
    stored.customizationData->automaticTransmission = false;
    g.hub->loadout = stored;
    // Must follow the assignment above, since this is the call that makes the manager take up the
    // record now in the loadout.
    g.customization->Initialize();
    EXPECT_FLOAT_EQ(g.car->rearAxle.camber, -4.0f);
    EXPECT_TRUE(g.car->TCS);
    EXPECT_EQ(g.car->gearbox.transmissionType, carkit::TransmissionType::Manual);

    // Restore puts the stock car back and stores it.
    g.customization->Restore();
    EXPECT_FLOAT_EQ(g.car->rearAxle.camber, 0.0f);
    EXPECT_FALSE(g.car->TCS);
    EXPECT_EQ(g.car->gearbox.transmissionType, carkit::TransmissionType::Automatic);
    // The count has run since the garage was built, so a single save also shows that neither
    // Initialize call saved.
    EXPECT_EQ(g.hub->saves, 1);
    EXPECT_EQ(g.hub->loadout.customizationData, g.customization->sharedData());
}

// Here the manager sits straight under the car with no hub above it. Paint must still succeed, and
// the colour must be readable through Loadout() afterwards, so handing out a new empty loadout at
// each call would not do.
TEST_F(PartManagerTest, ManagersFindTheirLoadoutWithoutACustomizer) {
    carkit::CarController& car = MakeCar();
    auto& paint = engine::GameObject::Create("Paint", &car.transform()).AddComponent<carkit::PaintManager>();
    EXPECT_EQ(paint.Customizer(), nullptr);
    ASSERT_TRUE(paint.Paint(engine::Color::red()));
    EXPECT_EQ(paint.Loadout().paint, engine::Color::red());
}

} // namespace
} // namespace carkit_test
