/*
 * Drives the garage screen by clicks and checks the effect in the coins, the labels, the parts on
 * the shown car and the stored preferences. Each test starts from a newly spawned car with the
 * panels built over it, opens a tab and then acts on the controls inside. A priced item takes two
 * clicks, one that pays and unlocks it and one that fits it, while an upgrade level is paid for
 * and raised by a single click. Labels and button states are read after a frame has run, but the
 * car and the coins can be read straight after the click.
 */
#include "game/MenuGaragePanels.h"

#include "core/SK_API.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_ModHandler.h"
#include "core/SK_ShownCar.h"
#include "core/SK_UIInformer.h"
#include "core/SK_UIPurchasable_ForUpgrades.h"
#include "game/GameScenes.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDriver.h"
#include "tests/game/GameTest.h"
#include "vehicle/VHX_Customizer.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"

#include <string>

namespace {

using ui::UiDriver;

// Root of the paths given to the helpers below, so it must match the names of the two objects
// created in the constructor.
constexpr const char* kGarage = "Canvas/Garage";

// The garage screen over a showroom car of the catalogue, shown as the menu shows it.
class GarageTest : public game_testing::GameTest {
protected:
    // The order matters: the content is registered before the spawn because the car is created
    // from a template path, and the car is there before the panels are built over it. The two
    // frames at the end let the screen update once before a test reads it.
    GarageTest() {
        game::RegisterGameContent();
        engine::GameObject::Create("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
        car = carkit::VehicleSceneManager::SpawnVehicle("Player Cars/Sandviper", {}, {}, true, false, false);
        core::BuildMessageBanner();
        auto& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<ui::Canvas>();
        auto& screen = engine::GameObject::Create("Garage", &canvas.transform());
        game::BuildGaragePanels(screen, [this] { ++backs; });
        Frames(2);
    }

    // Tests assert the result where the button has to be usable, and drop it where the click is
    // expected to reach a button that is switched off.
    bool Click(const std::string& path) { return UiDriver::Click(std::string(kGarage) + "/" + path); }
    std::string Text(const std::string& path) { return UiDriver::TextOf(std::string(kGarage) + "/" + path); }
    // The path must name an existing object with a Button, since both lookups are dereferenced
    // unchecked.
    bool Interactable(const std::string& path) {
        return UiDriver::Find(std::string(kGarage) + "/" + path)->GetComponent<ui::Button>()->interactable();
    }
    // Asks for the shown car on each call instead of keeping a reference, and needs a car to be
    // shown.
    VHX_VehicleUpgrade_UpgradeManager& Upgrades() { return *SK_ShownCar::Upgrades(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the log is printed
    // here where the tab click went wrong.
    void Open(const std::string& tab) {
        ASSERT_TRUE(Click("Tabs/" + tab)) << log.Dump();
        Frames(1);
    }

    carkit::CarController* car = nullptr;
    // Raised by the callback handed to the panels, so it counts how often the screen asked to go
    // back.
    int backs = 0;
};

TEST_F(GarageTest, UpgradeButtonsChargeAndRaiseTheLevelInOneStepAndSayWhatIsMissing) {
    ASSERT_NE(car, nullptr);
    Open("Upgrades");
    // The rows take the price from the constant but the label as literal text, so changing the
    // price also means changing the "$ 1500" strings.
    const int price = game::GaragePrices::kEngineLevel;
    struct Case {
        const char* name;
        int coins;
        int levelBefore;
        int levelAfter;
        int coinsAfter;
        const char* priceLabel;
        bool interactableAfter;
        const char* banner; // empty: none
    } cases[] = {
        {"affordable", price, 0, 1, 0, "$ 1500", false, ""},
        {"250 short", price - 250, 2, 2, price - 250, "$ 1500", false, "250 More Money Needed To Purchase This Item!"},
        {"plenty", 10000, 3, 4, 10000 - price, "$ 1500", true, ""},
        {"the last level", 10000, 4, 5, 10000 - price, "Owned", false, ""},
        {"all levels bought", 10000, 5, 5, 10000, "Owned", false, ""},
    };
    // With a price of 1500, the short row has 1250 coins: the click leaves level 2 and all the
    // coins, and the banner names the 250 lacking. The plenty row goes from 10000 to 8500 and can
    // still buy, so its button stays on. Buying level 5 also leaves 8500, but there the button
    // goes off because nothing is left to buy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs::Prefs::SetInt("Currency", c.coins);
        // Puts the car at the row's starting level directly, without paying, so the rows do not
        // depend on the level the row before ended with.
        ASSERT_TRUE(Upgrades().UpgradeEngineWithoutSave(c.levelBefore));
        Frames(1);
        EXPECT_EQ(Text("Upgrades/Engine/Level"), std::to_string(c.levelBefore));
        // Clears the banner of the previous row; otherwise the text from the short row would still
        // be there when the next row expects none.
        SK_UIInformer::Instance->infoText->SetText("");
        (void)Click("Upgrades/Engine"); // also heard when the button is not usable
        Frames(1);
        EXPECT_EQ(Upgrades().EngineLevel(), c.levelAfter);
        EXPECT_EQ(SK_API::GetCoins(), c.coinsAfter);
        EXPECT_EQ(Text("Upgrades/Engine/Level"), std::to_string(c.levelAfter));
        EXPECT_EQ(Text("Upgrades/Engine/Price Label"), c.priceLabel);
        // The affordable row ends with the button off although four levels remain, because its
        // 1500 coins are spent.
        EXPECT_EQ(Interactable("Upgrades/Engine"), c.interactableAfter);
        EXPECT_EQ(SK_UIInformer::Instance->infoText->text(), c.banner);
    }
    // The level bought is in the car's stored loadout.
    const std::string stored = prefs::Prefs::GetString("Sandviper");
    // The last purchase in the table goes from 4 to 5, so 5 is the level the stored text has to
    // hold.
    EXPECT_NE(stored.find("\"engineLevel\":5"), std::string::npos) << stored;
}

TEST_F(GarageTest, AResetCarCanBeUpgradedAgainAtOnce) {
    prefs::Prefs::SetInt("Currency", 100000);
    Open("Upgrades");
    // Starts from the top level, where the label reads Owned and nothing can be bought, so the
    // reset has a visible state to undo.
    ASSERT_TRUE(Upgrades().UpgradeSpeedWithoutSave(5));
    Frames(1);
    EXPECT_EQ(Text("Upgrades/Speed/Price Label"), "Owned");
    ASSERT_TRUE(Click("Reset"));
    Frames(2);
    EXPECT_EQ(Upgrades().SpeedLevel(), 0);
    // The price has to come back along with level 0; a label still reading Owned would mean the
    // panel kept the old level.
    EXPECT_EQ(Text("Upgrades/Speed/Price Label"), "$ 2000");
    EXPECT_TRUE(Click("Upgrades/Speed"));
    // Read with no frame in between: the level is raised inside the click itself.
    EXPECT_EQ(Upgrades().SpeedLevel(), 1);
}

TEST_F(GarageTest, APricedItemIsBoughtOnceThenAppliedAndStaysBought) {
    Open("Wheels");
    struct Case {
        const char* name;
        int coins;
        bool bought;
        int coinsAfter;
    } cases[] = {
        {"one coin short", game::GaragePrices::kSportWheels - 1, false, game::GaragePrices::kSportWheels - 1},
        {"exactly the price", game::GaragePrices::kSportWheels, true, 0},
    };
    // The rows run on the same car and store, so the failing one must come first; once the second
    // has unlocked the wheels, the price label and the locked state are gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs::Prefs::SetInt("Currency", c.coins);
        Frames(1);
        EXPECT_EQ(Text("Wheels/Wheel Sport/Price Label"), "$ 1500");
        // The button is off in both rows, even with exactly 1500 coins, so here it is the lock and
        // not the money that switches it off. The click that follows still buys.
        EXPECT_FALSE(Interactable("Wheels/Wheel Sport"));
        (void)Click("Wheels/Wheel Sport");
        EXPECT_EQ(SK_API::GetCoins(), c.coinsAfter);
        // The purchase is remembered as a preference whose key is the item's name behind a prefix;
        // only the key's presence is checked, not its value.
        EXPECT_EQ(prefs::Prefs::HasKey("Unlocked_Wheel Sport"), c.bought);
        // The buying click does not fit the rims.
        EXPECT_EQ(SK_ShownCar::Customizer()->WheelManager()->index(), -1);
    }
    // The frame lets the item redraw as owned: usable, with the lock and the price hidden.
    Frames(1);
    EXPECT_TRUE(Interactable("Wheels/Wheel Sport"));
    EXPECT_FALSE(UiDriver::Find(std::string(kGarage) + "/Wheels/Wheel Sport/Locked")->activeSelf());
    EXPECT_FALSE(UiDriver::Find(std::string(kGarage) + "/Wheels/Wheel Sport/Price Label")->activeSelf());
    EXPECT_NE(UiDriver::Find(std::string(kGarage) + "/Wheels/Wheel Sport/RTL_Text"), nullptr);
    ASSERT_TRUE(Click("Wheels/Wheel Sport"));
    // The second click is the one that fits the rims, taking the index from -1, which stands for
    // none, to 1.
    EXPECT_EQ(SK_ShownCar::Customizer()->WheelManager()->index(), 1);
    EXPECT_EQ(SK_API::GetCoins(), 0) << "using a bought item is free";
    EXPECT_NE(prefs::Prefs::GetString("Sandviper").find("\"wheel\":1"), std::string::npos);
}

TEST_F(GarageTest, FreeItemsApplyAtOnceAndPaintIsKeptInTheLoadout) {
    prefs::Prefs::SetInt("Currency", 10000);
    Open("Paint");
    (void)Click("Paint/Paint Red");
    // The click above pays for the red paint. After this frame the item is owned, and the next
    // click applies it without a second charge.
    Frames(1);
    ASSERT_TRUE(Click("Paint/Paint Red"));
    EXPECT_EQ(SK_API::GetCoins(), 10000 - game::GaragePrices::kPaint);
    // Taken as a copy, before white replaces the paint on the same manager.
    const engine::Color red = SK_ShownCar::Customizer()->PaintManager()->color();
    EXPECT_GT(red.r, 0.7f);
    ASSERT_TRUE(Click("Paint/Paint White"));
    // White needs no purchase: one click applies it, and the coins checked below stay where the
    // red paint left them.
    EXPECT_EQ(SK_ShownCar::Customizer()->PaintManager()->color(), engine::Color::white());
    EXPECT_EQ(SK_API::GetCoins(), 10000 - game::GaragePrices::kPaint);
}

TEST_F(GarageTest, TabsOpenTheirPanelTintedAndOnlyForPartsTheCarHas) {
    Open("Neons");
    EXPECT_TRUE(UiDriver::Find(std::string(kGarage) + "/Neons")->activeSelf());
    EXPECT_FALSE(UiDriver::Find(std::string(kGarage) + "/Paint")->activeSelf());
    // The open tab is marked by the colour of its image alone, and the others go back to white.
    const auto* tint = UiDriver::Find(std::string(kGarage) + "/Tabs/Neons")->GetComponent<ui::Image>();
    EXPECT_EQ(tint->color(), SK_ModHandler::kActiveTabColor);
    EXPECT_EQ(UiDriver::Find(std::string(kGarage) + "/Tabs/Paint")->GetComponent<ui::Image>()->color(),
              engine::Color::white());

    // A car without sirens: only that tab is off.
    engine::Engine::DestroyImmediate(SK_ShownCar::Customizer()->SirenManager());
    // The tabs notice the removed siren part on the next update, so a frame has to pass before
    // they are read.
    Frames(1);
    for (const char* tab : {"Paint", "Wheels", "Customization", "Upgrades", "Decals", "Neons", "Spoilers"}) {
        SCOPED_TRACE(tab);
        EXPECT_TRUE(Interactable(std::string("Tabs/") + tab));
    }
    EXPECT_FALSE(Interactable("Tabs/Sirens"));

    // No car shown: every tab is off, and the warning is given once.
    carkit::VehicleSceneManager::Instance()->DeRegisterPlayerVehicle();
    // Several frames without a car, so that a warning repeated on every update would be counted
    // five times and not once.
    Frames(5);
    for (const char* tab : {"Paint", "Wheels", "Customization", "Upgrades", "Decals", "Neons", "Spoilers", "Sirens"})
        EXPECT_FALSE(Interactable(std::string("Tabs/") + tab));
    EXPECT_EQ(log.Count("Player vehicle not found."), 1);
}

TEST_F(GarageTest, TheTuningPanelShowsAndChangesTheShownCar) {
    Open("Customization");
    // The slider and the button write into the car's data at once; no frame runs before the values
    // are read.
    ASSERT_TRUE(UiDriver::SetSlider(std::string(kGarage) + "/Customization/FrontCamber", -2.0f));
    ASSERT_TRUE(Click("Customization/ABS"));
    const carkit::CustomizationData& data = SK_ShownCar::Customizer()->CustomizationManager()->data();
    EXPECT_FLOAT_EQ(data.cambersFront, -2.0f);
    EXPECT_TRUE(data.ABS);
    EXPECT_TRUE(Click("Back"));
    EXPECT_EQ(backs, 1);
}

TEST_F(GarageTest, PartsFromListsGoOnAndOff) {
    prefs::Prefs::SetInt("Currency", 100000);
    // Each index is a function, so it is asked after the clicks and not while the table is built.
    // An index of 0 is a fitted part, as the siren and decal rows show; only -1 means none.
    struct Case {
        const char* tab;
        const char* item;
        std::function<int()> index;
        int expected;
    } cases[] = {
        {"Spoilers", "Spoiler Wing", [] { return SK_ShownCar::Customizer()->SpoilerManager()->index(); }, 1},
        {"Sirens", "Siren Police", [] { return SK_ShownCar::Customizer()->SirenManager()->index(); }, 0},
        {"Neons", "Neon Pink", [] { return SK_ShownCar::Customizer()->NeonManager()->index(); }, 1},
        {"Decals", "Decal Flames",
         [] { return SK_ShownCar::Customizer()->DecalManager()->index(carkit::DecalPosition::Left); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Open(c.tab);
        (void)Click(std::string(c.tab) + "/" + c.item);
        Frames(1);
        // The earlier click may be the purchase, so its result is dropped; this one has to land on
        // a usable button and fit the part.
        ASSERT_TRUE(Click(std::string(c.tab) + "/" + c.item)) << log.Dump();
        EXPECT_EQ(c.index(), c.expected);
    }
    Open("Spoilers");
    // Taking a part off is an item of its own in the list, and it returns the index to -1.
    ASSERT_TRUE(Click("Spoilers/Spoiler None"));
    EXPECT_EQ(SK_ShownCar::Customizer()->SpoilerManager()->index(), -1);
}

} // namespace
