/*
 * Exercises how a car's loadout is restored, stored and dropped, using a preference store keyed by
 * the car's name. A typical test builds a car with MakeFittedCar, runs Settle until initialization
 * is done, changes something through a manager and compares the stored text with
 * GetLoadout().ToJson(). Store and log are shared by the steps of a test, so order matters: a text
 * must be in the store before the initialization that is to read it. Other tests feed in damaged
 * texts, count initializations frame by frame, or join a room to see that only the owner's car
 * touches the store.
 */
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
    // None is -1 for a part index, because 0 already means the first part; an upgrade level has no
    // such gap and starts at 0.
    for (int index : {l.spoiler, l.siren, l.wheel, l.decalIndexFront, l.decalIndexBack, l.decalIndexLeft,
                      l.decalIndexRight, l.neonIndex})
        EXPECT_EQ(index, -1);
    for (int level : {l.engineLevel, l.handlingLevel, l.brakeLevel, l.speedLevel}) EXPECT_EQ(level, 0);
    // The managers keep an index of their own beside the loadout, so both sides are checked; a
    // reset that reached only one of them would fail here.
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
    // Loadout and manager point at the same tuning object. That is why a camber set through the
    // manager turns up in the saved text without a copying step.
    EXPECT_EQ(c.GetLoadout().customizationData, c.CustomizationManager()->sharedData());
    EXPECT_FALSE(prefs::Prefs::HasKey("Drifter"));
}

TEST_F(CustomizerTest, ASavingChangeStoresTheLoadoutAndALaterRunRestoresIt) {
    VHX_Customizer& c = MakeFittedCar();
    Settle();
    const engine::Color teal{0.0f, 0.5f, 0.5f, 1.0f};
    // No Save() is called in this test: each successful change through a manager writes the store
    // itself, as the next line shows for the paint.
    ASSERT_TRUE(c.PaintManager()->Paint(teal));
    EXPECT_EQ(prefs::Prefs::GetString("Drifter"), c.GetLoadout().ToJson());
    ASSERT_TRUE(c.SpoilerManager()->Upgrade(1));
    ASSERT_TRUE(c.DecalManager()->Upgrade(static_cast<int>(carkit::DecalPosition::Back), 1));
    ASSERT_TRUE(c.NeonManager()->Upgrade(0));
    ASSERT_TRUE(c.WheelManager()->ChangeWheels(2));
    ASSERT_TRUE(c.CustomizationManager()->SetRearCambers(-2.5f));
    // The accessor returns a more general type, so the cast is needed to reach Upgrade(kind). The
    // assert after it ends the test before a null pointer could be used.
    auto* upgrades = dynamic_cast<carkit::UpgradeManager*>(c.UpgradeManager());
    ASSERT_NE(upgrades, nullptr);
    ASSERT_TRUE(upgrades->Upgrade(carkit::UpgradeKind::Engine));
    // Each call raises the level by one, so two calls take the engine from 0 to 2, the level
    // expected after the restart.
    ASSERT_TRUE(upgrades->Upgrade(carkit::UpgradeKind::Engine));
    // Kept as a copy, so that the last line can show that the second run left the store untouched.
    const std::string stored = prefs::Prefs::GetString("Drifter");
    EXPECT_EQ(stored, c.GetLoadout().ToJson());

    // A later run: a new engine, the same store.
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    // Only the new car may be used from here on; c and the managers reached through it were made
    // in the engine that was just reset.
    VHX_Customizer& again = MakeFittedCar();
    Settle();
    EXPECT_EQ(again.PaintManager()->color(), teal);
    EXPECT_EQ(again.SpoilerManager()->index(), 1);
    // The index alone would not prove that the part is shown, so the object itself is checked as
    // well.
    EXPECT_TRUE(again.SpoilerManager()->parts[1]->activeSelf());
    EXPECT_EQ(again.DecalManager()->index(carkit::DecalPosition::Back), 1);
    EXPECT_EQ(again.NeonManager()->index(), 0);
    EXPECT_EQ(again.WheelManager()->index(), 2);
    EXPECT_EQ(again.UpgradeManager()->LevelOrMissing(carkit::UpgradeKind::Engine), 2);
    EXPECT_FLOAT_EQ(again.carController()->rearAxle.camber, -2.5f);
    EXPECT_EQ(prefs::Prefs::GetString("Drifter"), stored); // coming up writes nothing
}

TEST_F(CustomizerTest, AStoredTextThatIsNoLoadoutAtAllIsIgnoredWithAnError) {
    const std::string good = CustomizationLoadout{}.ToJson();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"null", "null"},
        {"an array", "[1,2]"},
        {"truncated", good.substr(0, good.size() - 20)},
        {"not JSON (a NaN)", std::string(R"({"cambersFront":NaN})")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own key, "Car 0" to "Car 4", so no case can read what an earlier one
        // left in the store.
        const std::string name = "Car " + std::to_string(n++);
        VHX_Customizer& customizer = ComeUpWith(name, c.text);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Stored loadout \"" + name + "\" ignored")) << log.Dump();
        ExpectNothingChosen(customizer);
        EXPECT_TRUE(customizer.GetLoadout().customizationData->initialized); // the managers still came up
        EXPECT_EQ(prefs::Prefs::GetString(name), c.text);                    // nothing lost
    }
}

// One bad member costs only that member. Each case alters a single spot of a good text, brings a
// car up with it, and expects one warning naming the member, the default in its place and the rest
// unchanged.
TEST_F(CustomizerTest, AStoredLoadoutKeepsEveryGoodMemberWhenOneIsMissingOrDoesNotFit) {
    // What the player bought and chose, as stored.
    CustomizationLoadout bought;
    bought.paint = {0.0f, 0.5f, 0.5f, 1.0f};
    bought.spoiler = 1;
    bought.siren = 0;
    bought.wheel = 2;
    // The four levels all differ, so a mix-up between them would show in the text comparison.
    // Speed sits at 5, which is kept, while 6 is dropped in a case below.
    bought.engineLevel = 4;
    bought.handlingLevel = 3;
    bought.brakeLevel = 2;
    bought.speedLevel = 5;
    bought.decalIndexBack = 1;
    bought.neonIndex = 0;
    // The tuning of a car that has come up is marked initialized, so the flag must be set here too
    // or the texts compared below would differ.
    bought.customizationData->initialized = true;
    bought.customizationData->cambersRear = -2.5f;
    bought.customizationData->ABS = true;
    const std::string good = bought.ToJson();
    // Changes the first match only. A pattern that is not found is reported, since the case would
    // otherwise run on the unchanged good text. EXPECT is used because ASSERT cannot stand in a
    // lambda that returns a value.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    // The lambdas in the drop column capture nothing, which is what lets them convert to a plain
    // function pointer.
    const struct {
        const char* name;
        std::string text;
        const char* dropped;                        // named in the one warning
        void (*drop)(CustomizationLoadout&);         // the dropped member back at its default
    } cases[] = {
        {"a member missing", replaced(R"("siren":0,)", ""), "siren (missing)",
         [](CustomizationLoadout& l) { l.siren = -1; }},
        {"a wrong type", replaced(R"("siren":0)", R"("siren":true)"), "siren",
         [](CustomizationLoadout& l) { l.siren = -1; }},
        {"a spoiler the car lacks", replaced(R"("spoiler":1)", R"("spoiler":9999)"), "spoiler (9999",
         [](CustomizationLoadout& l) { l.spoiler = -1; }},
        {"a neon one past the list", replaced(R"("neonIndex":0)", R"("neonIndex":2)"), "neonIndex (2",
         [](CustomizationLoadout& l) { l.neonIndex = -1; }},
        {"a decal below none", replaced(R"("decalIndexBack":1)", R"("decalIndexBack":-7)"), "decalIndexBack",
         [](CustomizationLoadout& l) { l.decalIndexBack = -1; }},
        {"level 6", replaced(R"("speedLevel":5)", R"("speedLevel":6)"), "speedLevel (6",
         [](CustomizationLoadout& l) { l.speedLevel = 0; }},
        {"level -7", replaced(R"("engineLevel":4)", R"("engineLevel":-7)"), "engineLevel (-7",
         [](CustomizationLoadout& l) { l.engineLevel = 0; }},
        {"a null camber", replaced(R"("cambersRear":-2.5)", R"("cambersRear":null)"), "customizationData.cambersRear",
         [](CustomizationLoadout& l) { l.customizationData->cambersRear = 0.0f; }},
        // The car's own camber, not a package default.
        {"a camber of 90 degrees", replaced(R"("cambersRear":-2.5)", R"("cambersRear":90.0)"),
         "customizationData.cambersRear", [](CustomizationLoadout& l) { l.customizationData->cambersRear = 0.0f; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Car " + std::to_string(n++);
        VHX_Customizer& customizer = ComeUpWith(name, c.text);
        int warnings = 0;
        // The comparison adds 1 for a warning and 0 for any other line.
        for (const auto& line : log.lines()) warnings += line.level == engine::LogLevel::Warning;
        EXPECT_EQ(warnings, 1) << log.Dump();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.dropped)) << log.Dump();
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << log.Dump();

        // Everything else is what was bought; the dropped member has its default.
        CustomizationLoadout expected = bought;
        // The same default is applied to the expected loadout, so one comparison of the full text
        // covers the dropped member and all the kept ones.
        c.drop(expected);
        const CustomizationLoadout& l = customizer.GetLoadout();
        EXPECT_EQ(l.paint, bought.paint);
        EXPECT_EQ(l.ToJson(), expected.ToJson());
        // Checked on the manager and the controller too, since a loadout that was read but never
        // applied to the car would pass the text comparison.
        EXPECT_EQ(customizer.UpgradeManager()->LevelOrMissing(carkit::UpgradeKind::Handling), 3);
        EXPECT_TRUE(customizer.carController()->ABS);
        EXPECT_EQ(prefs::Prefs::GetString(name), c.text) << "coming up writes nothing";

        // The next saving change keeps the bought levels in the store.
        ASSERT_TRUE(customizer.PaintManager()->Paint(engine::Color::green()));
        auto stored = CustomizationLoadout::FromJson(prefs::Prefs::GetString(name));
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(stored->handlingLevel, 3);
        EXPECT_EQ(stored->brakeLevel, 2);
        EXPECT_EQ(stored->wheel, 2);
    }
}

TEST_F(CustomizerTest, DeleteDropsTheStoredLoadoutAndPutsTheCarBack) {
    for (bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto save" : "no auto save");
        // Separate names keep the rounds apart: the first leaves a default loadout in the store
        // under its key.
        const std::string name = autoSave ? "Saving" : "Quiet";
        VHX_Customizer& c = MakeFittedCar(name);
        Settle();
        ASSERT_TRUE(c.SpoilerManager()->Upgrade(0));
        ASSERT_TRUE(c.CustomizationManager()->SetFrontCambers(3.0f));
        ASSERT_TRUE(prefs::Prefs::HasKey(name));
        // Switched only after the key is known to exist, so both rounds delete a loadout that was
        // really stored.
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
        // The columns are running totals, not runs per step. DelayedAfterEnable still reads 1
        // right after the re-enable, because its second run waits for the delay, and reaches 2
        // three frames later.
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
        // The method is set in the callback, before the car becomes active. Set on the returned
        // car it would come too late for WhenCreated, which has already run by then.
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
        // Removes the whole car from its root, so that the next round can build another "Car"
        // without the old one still running.
        engine::Engine::DestroyImmediate(&customizer.transform().root().gameObject());
    }
}

TEST_F(CustomizerTest, ReEnablingReloadsTheStoredLoadout) {
    VHX_Customizer& c = MakeFittedCar();
    Settle();
    CustomizationLoadout elsewhere;
    elsewhere.siren = 0;
    elsewhere.neonIndex = 1;
    // Written after the car came up, so only a second initialization can bring these values in.
    prefs::Prefs::SetString("Drifter", elsewhere.ToJson()); // the garage of another scene wrote it
    c.SetEnabled(false);
    c.SetEnabled(true);
    // One frame at 60 a second is about 0.017 s, short of the delay; the two that follow make it
    // 0.05 s.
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
    // Stored before the copy exists, so a copy that did load would come up with spoiler 1 instead
    // of -1.
    prefs::Prefs::SetString("Drifter", text);
    JoinRoom();
    VHX_Customizer& copy = MakeFittedCar("Drifter", kOtherActor);
    Settle();
    EXPECT_TRUE(copy.IsRemoteCopy());
    EXPECT_EQ(copy.GetLoadout().spoiler, -1); // not loaded
    for (const auto& part : copy.SpoilerManager()->parts) EXPECT_FALSE(part->activeSelf()); // starts hidden

    // Painting still succeeds on a copy; only the storing is left out. The unchanged text below
    // covers three ways to the store at once: the saving change, Save and Delete.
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
