#include "tests/vehicle/CustomizerFixture.h"

#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/UpgradeManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace vehicle_test {
namespace {

using carkit::CustomizationLoadout;
using Method = VHX_Customizer::InitializeMethod;

// What a loadout looks like when the car has nothing chosen.
void ExpectNothingChosen(VHX_Customizer& c) {
    const CustomizationLoadout& l = c.GetLoadout();
    EXPECT_TRUE(CustomizationLoadout::IsUnsetPaint(l.paint));
    for (int index : {l.spoiler, l.siren, l.wheel, l.decalIndexFront, l.decalIndexBack, l.decalIndexLeft,
                      l.decalIndexRight, l.neonIndex})
        EXPECT_EQ(index, -1);
    for (int level : {l.engineLevel, l.handlingLevel, l.brakeLevel, l.speedLevel}) EXPECT_EQ(level, 0);
    EXPECT_EQ(c.SpoilerManager()->index(), -1);
    EXPECT_EQ(c.NeonManager()->index(), -1);
}

TEST_F(CustomizerTest, ACarWithoutAStoredLoadoutComesUpWithTheDefaultsAndWritesNothing) {
    VHX_Customizer& c = MakeFittedCar();
    Settle();
    EXPECT_EQ(c.initializations(), 1);
    EXPECT_EQ(c.saveFileName, "Drifter");
    ExpectNothingChosen(c);
    // The managers did come up: the tuning now holds the car's own values.
    EXPECT_TRUE(c.GetLoadout().customizationData->initialized);
    EXPECT_EQ(c.GetLoadout().customizationData, c.CustomizationManager()->sharedData());
    EXPECT_FALSE(prefs::Prefs::HasKey("Drifter"));
}

TEST_F(CustomizerTest, ASavingChangeStoresTheLoadoutAndALaterRunRestoresIt) {
    VHX_Customizer& c = MakeFittedCar();
    Settle();
    const engine::Color teal{0.0f, 0.5f, 0.5f, 1.0f};
    ASSERT_TRUE(c.PaintManager()->Paint(teal));
    EXPECT_EQ(prefs::Prefs::GetString("Drifter"), c.GetLoadout().ToJson());
    ASSERT_TRUE(c.SpoilerManager()->Upgrade(1));
    ASSERT_TRUE(c.DecalManager()->Upgrade(static_cast<int>(carkit::DecalPosition::Back), 1));
    ASSERT_TRUE(c.NeonManager()->Upgrade(0));
    ASSERT_TRUE(c.WheelManager()->ChangeWheels(2));
    ASSERT_TRUE(c.CustomizationManager()->SetRearCambers(-2.5f));
    auto* upgrades = dynamic_cast<carkit::UpgradeManager*>(c.UpgradeManager());
    ASSERT_NE(upgrades, nullptr);
    ASSERT_TRUE(upgrades->Upgrade(carkit::UpgradeKind::Engine));
    ASSERT_TRUE(upgrades->Upgrade(carkit::UpgradeKind::Engine));
    const std::string stored = prefs::Prefs::GetString("Drifter");
    EXPECT_EQ(stored, c.GetLoadout().ToJson());

    // A later run: a new engine, the same store.
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    VHX_Customizer& again = MakeFittedCar();
    Settle();
    EXPECT_EQ(again.PaintManager()->color(), teal);
    EXPECT_EQ(again.SpoilerManager()->index(), 1);
    EXPECT_TRUE(again.SpoilerManager()->parts[1]->activeSelf());
    EXPECT_EQ(again.DecalManager()->index(carkit::DecalPosition::Back), 1);
    EXPECT_EQ(again.NeonManager()->index(), 0);
    EXPECT_EQ(again.WheelManager()->index(), 2);
    EXPECT_EQ(again.UpgradeManager()->LevelOrMissing(carkit::UpgradeKind::Engine), 2);
    EXPECT_FLOAT_EQ(again.carController()->rearAxle.camber, -2.5f);
    EXPECT_EQ(prefs::Prefs::GetString("Drifter"), stored); // coming up writes nothing
}

TEST_F(CustomizerTest, AStoredTextThatIsNotAFittingLoadoutIsIgnoredWithAnError) {
    const std::string good = CustomizationLoadout{}.ToJson();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"null", "null"},
        {"an empty object", "{}"},
        {"truncated", good.substr(0, good.size() - 20)},
        {"a wrong type", replaced(R"("siren":-1)", R"("siren":true)")},
        {"spoiler 9999", replaced(R"("spoiler":-1)", R"("spoiler":9999)")},
        {"neon equal to the count", replaced(R"("neonIndex":-1)", R"("neonIndex":2)")},
        {"level -7", replaced(R"("engineLevel":0)", R"("engineLevel":-7)")},
        {"level 6", replaced(R"("speedLevel":0)", R"("speedLevel":6)")},
        {"NaN camber", replaced(R"("cambersFront":0.0)", R"("cambersFront":NaN)")},
        {"null camber", replaced(R"("cambersFront":0.0)", R"("cambersFront":null)")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Car " + std::to_string(n++);
        prefs::Prefs::SetString(name, c.text);
        log.Clear();
        VHX_Customizer& customizer = MakeFittedCar(name);
        Settle();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Stored loadout \"" + name + "\" ignored")) << log.Dump();
        ExpectNothingChosen(customizer);
        EXPECT_TRUE(customizer.GetLoadout().customizationData->initialized); // the managers still came up
        EXPECT_EQ(prefs::Prefs::GetString(name), c.text);                    // nothing lost
    }
}

TEST_F(CustomizerTest, DeleteDropsTheStoredLoadoutAndPutsTheCarBack) {
    for (bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto save" : "no auto save");
        const std::string name = autoSave ? "Saving" : "Quiet";
        VHX_Customizer& c = MakeFittedCar(name);
        Settle();
        ASSERT_TRUE(c.SpoilerManager()->Upgrade(0));
        ASSERT_TRUE(c.CustomizationManager()->SetFrontCambers(3.0f));
        ASSERT_TRUE(prefs::Prefs::HasKey(name));
        c.autoSave = autoSave;
        c.Delete();
        ExpectNothingChosen(c);
        EXPECT_FLOAT_EQ(c.carController()->frontAxle.camber, 0.0f);
        // The tuning's restore saves, so with auto save the default loadout is back in the store.
        EXPECT_EQ(prefs::Prefs::HasKey(name), autoSave);
        if (autoSave) {
            EXPECT_EQ(prefs::Prefs::GetString(name), c.GetLoadout().ToJson());
        }
    }
}

TEST_F(CustomizerTest, InitializeRunsWhenItsMethodSays) {
    const struct {
        Method method;
        int atActivation, afterOneFrame, afterThreeFrames, atReEnable, threeFramesAfterReEnable;
    } cases[] = {
        // At 60 frames a second the 0.02 s delay ends in the second frame.
        {Method::WhenCreated, 1, 1, 1, 1, 1},
        {Method::WhenEnabled, 1, 1, 1, 2, 2},
        {Method::WhenStarted, 0, 1, 1, 1, 1},
        {Method::DelayedAfterStart, 0, 0, 1, 1, 1},
        {Method::DelayedAfterEnable, 0, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        VHX_Customizer& customizer =
            MakeFittedCar("Car", 0, [&](VHX_Customizer& cu) { cu.initializeMethod = c.method; });
        EXPECT_EQ(customizer.initializations(), c.atActivation);
        Frames(1);
        EXPECT_EQ(customizer.initializations(), c.afterOneFrame);
        Frames(2);
        EXPECT_EQ(customizer.initializations(), c.afterThreeFrames);
        customizer.SetEnabled(false);
        customizer.SetEnabled(true);
        EXPECT_EQ(customizer.initializations(), c.atReEnable);
        Frames(3);
        EXPECT_EQ(customizer.initializations(), c.threeFramesAfterReEnable);
        engine::Engine::DestroyImmediate(&customizer.transform().root().gameObject());
    }
}

TEST_F(CustomizerTest, ReEnablingReloadsTheStoredLoadout) {
    VHX_Customizer& c = MakeFittedCar();
    Settle();
    CustomizationLoadout elsewhere;
    elsewhere.siren = 0;
    elsewhere.neonIndex = 1;
    prefs::Prefs::SetString("Drifter", elsewhere.ToJson()); // the garage of another scene wrote it
    c.SetEnabled(false);
    c.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(c.SirenManager()->index(), -1); // not before 0.02 s
    Frames(2);
    EXPECT_EQ(c.SirenManager()->index(), 0);
    EXPECT_EQ(c.NeonManager()->index(), 1);
}

TEST_F(CustomizerTest, ARemoteCopyNeverLoadsSavesOrDeletes) {
    CustomizationLoadout stored;
    stored.spoiler = 1;
    const std::string text = stored.ToJson();
    prefs::Prefs::SetString("Drifter", text);
    JoinRoom();
    VHX_Customizer& copy = MakeFittedCar("Drifter", kOtherActor);
    Settle();
    EXPECT_TRUE(copy.IsRemoteCopy());
    EXPECT_EQ(copy.GetLoadout().spoiler, -1); // not loaded
    for (const auto& part : copy.SpoilerManager()->parts) EXPECT_FALSE(part->activeSelf()); // starts hidden

    ASSERT_TRUE(copy.PaintManager()->Paint(engine::Color::red()));
    copy.Save();
    copy.Delete();
    EXPECT_EQ(prefs::Prefs::GetString("Drifter"), text);

    // The owner's own car in the same room does store.
    VHX_Customizer& mine = MakeFittedCar("Mine", kLocalActor);
    Settle();
    EXPECT_FALSE(mine.IsRemoteCopy());
    ASSERT_TRUE(mine.PaintManager()->Paint(engine::Color::red()));
    EXPECT_TRUE(prefs::Prefs::HasKey("Mine"));
}

} // namespace
} // namespace vehicle_test
