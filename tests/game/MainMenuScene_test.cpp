// The main menu as the game loads it: screens, the name, the showroom and its purchases, the stat
// bars, the scene choice and quitting.
#include "game/MainMenuScene.h"

#include "apps/dunesprint-web/PlayerStore.h"
#include "apps/dunesprint-web/WebServiceStandIn.h"

#include "core/SK_API.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_ShownCar.h"
#include "core/SK_StatBars.h"
#include "platform/carkit/CustomizationLoadout.h"
#include "vehicle/VHX_VehicleUpgrade_UpgradeManager.h"
#include "core/SK_UIInformer.h"
#include "online/VHX_PhotonSync.h"
#include "platform/net/NetworkView.h"
#include "game/GameScenes.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiDriver.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebSystem.h"
#include "shell/FirebaseManager.h"
#include "shell/UserPrefsManager.h"
#include "shell/WebServiceClient.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

using game::MainMenuScene;

// Puts the canvas name in front, so "TopBar/Coins" stands for the coin label below the menu's
// canvas root.
std::string Path(const std::string& rest) { return std::string(MainMenuScene::kCanvas) + "/" + rest; }

// An object counts as showing only if it exists and is active together with its parents. A path
// that finds nothing also gives false, so a new path should be checked in a state where it is
// expected to show as well.
bool Showing(const std::string& rest) {
    const engine::GameObject* object = ui::UiDriver::Find(Path(rest));
    return object && object->activeInHierarchy();
}

// An empty script, added to an object only so that a routine can be started on it.
class HostScript final : public engine::Script {};

// Being signed in means here that a token is stored; its content is not looked at.
bool SignedInNow() { return !Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::AUTH_TOKEN).empty(); }

// Shared ground for the menu tests. The constructor loads no scene on purpose of order: a test
// first writes the preferences it needs, then calls LoadMenu, which builds the menu from them.
class MainMenuTest : public game_testing::GameTest {
protected:
    MainMenuTest() {
        // Name changes go to a port where nothing listens: nothing leaves the machine.
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:9");
        // The analytics object is made before the first load and kept across loads, so it is still
        // there after LoadMenu has switched scenes.
        auto& analytics = engine->CreateObject("FirebaseManager");
        analytics.AddComponent<Orvanta::FirebaseManager>();
        engine::Engine::KeepAcrossLoads(analytics);
    }

    // Stores the two things the menu needs to skip the welcome screen. Call it before LoadMenu,
    // and again after each Prefs::DeleteAll, which wipes both.
    void SignedIn(const std::string& name) {
        Orvanta::UserPrefsManager::SetString(Orvanta::UserPrefsManager::AUTH_TOKEN, "bearer t");
        SK_API::SetPlayerName(name);
    }
    // Loads the menu from the preferences as they stand now and runs two frames before fetching
    // the manager. Tests that loop call it again each round and use the newly returned reference,
    // not the one from the scene before.
    SK_MainMenuManager& LoadMenu() {
        game::RegisterGameContent();
        engine->LoadScene(game::MainMenuIndex);
        Frames(2);
        SK_MainMenuManager* menu = SK_MainMenuManager::Instance();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // Counts every event of that name the shared client holds, not just those since the last step.
    // A test that repeats an action therefore takes the count before and after and compares the
    // difference.
    int Events(const std::string& name) const {
        const auto& events = services::CloudClient::Default().events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == name; }));
    }
    // Gives an empty string when no banner exists, which is what the purchase table expects after
    // a successful buy.
    std::string Banner() const {
        SK_UIInformer* banner = SK_UIInformer::Instance.Get();
        return banner ? ui::UiDriver::TextOf("SK_UIInformer/InfoText") : "";
    }
};

// ---------------------------------------------------------------- the player name

TEST(PlayerName, TheTypedTextBecomesOneFinalName) {
    // Spaces at the ends go first, wide and no-break ones included. An empty result becomes the
    // fixed name, one under 4 units gets "_1234", and one over 20 is cut. Length is in UTF-16
    // units, not bytes: the three-letter Arabic name gets the suffix and the four-letter one does
    // not. In the last row 19 letters plus a two-unit emoji make 21, so the whole emoji goes and
    // 19 remain.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"", "Player_5346"},
        {"   ", "Player_5346"},
        {"abc", "abc_1234"},
        {"abcd", "abcd"},
        {"  ab  ", "ab_1234"},
        {"\u00A0Samir\u3000", "Samir"},
        {"عمر", "عمر_1234"},
        {"عمرو", "عمرو"},
        {"\U0001F600", "\U0001F600_1234"},                  // 2 units
        {"\U0001F600\U0001F600", "\U0001F600\U0001F600"},  // 4 units
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {"abcdefghijklmnopqrs\U0001F600", "abcdefghijklmnopqrs"}, // a pair is never split
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SK_MainMenuManager::FinalPlayerName(c.typed), c.stored);
    }
}

using MainMenuSceneTest = MainMenuTest;

TEST_F(MainMenuSceneTest, AFreshProfileMeetsTheWelcomeScreenWithASuggestedNameAndNothingStored) {
    LoadMenu();
    EXPECT_TRUE(Showing("WelcomeMenu"));
    EXPECT_FALSE(Showing("MainMenu"));
    const std::string suggested = ui::UiDriver::TextOf(Path("WelcomeMenu/NameField"));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It is fatal because the next step cuts the text at a fixed place.
    ASSERT_EQ(suggested.rfind("Player ", 0), 0u) << suggested;
    // "Player " is 7 characters long, so "Player 42" leaves "42" to be parsed.
    const int number = std::stoi(suggested.substr(7));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 9998);
    // The suggestion lives only in the field; the name is stored when the player confirms.
    EXPECT_FALSE(prefs::Prefs::HasKey("PlayerName"));
}

TEST_F(MainMenuSceneTest, TheStartScreenNeedsBothANameAndASignIn) {
    // Only the name is set and no token, so one half of the condition is missing.
    SK_API::SetPlayerName("Rana");
    LoadMenu();
    EXPECT_TRUE(Showing("WelcomeMenu")) << "a name without a sign-in";
}

TEST_F(MainMenuSceneTest, ASignedInPlayerStartsInTheShowroom) {
    SignedIn("Rana");
    LoadMenu();
    EXPECT_FALSE(Showing("WelcomeMenu"));
    EXPECT_TRUE(Showing("MainMenu"));
    EXPECT_EQ(ui::UiDriver::TextOf(Path("TopBar/PlayerName")), "Rana");
    // No balance was stored, so this is what a new profile starts with.
    EXPECT_EQ(ui::UiDriver::TextOf(Path("TopBar/Coins")), "10000");
}

TEST_F(MainMenuSceneTest, ConfirmingTheWelcomeScreenStoresShowsAndReportsTheOneFinalName) {
    SK_MainMenuManager& menu = LoadMenu();
    // The spaces are trimmed and "Sam" has 3 units, so the suffix is added. The same final text
    // must then turn up in the preferences, the manager, the field, the top bar and the event; if
    // one of them took the typed text, its check would fail.
    ASSERT_TRUE(ui::UiDriver::Type(Path("WelcomeMenu/NameField"), "  Sam  "));
    ASSERT_TRUE(ui::UiDriver::Click(Path("WelcomeMenu/ConfirmButton")));
    EXPECT_EQ(SK_API::GetPlayerName(), "Sam_1234");
    EXPECT_EQ(menu.playerName, "Sam_1234");
    EXPECT_EQ(ui::UiDriver::TextOf(Path("WelcomeMenu/NameField")), "Sam_1234");
    EXPECT_EQ(ui::UiDriver::TextOf(Path("TopBar/PlayerName")), "Sam_1234");
    EXPECT_TRUE(Showing("MainMenu"));
    const auto& events = services::CloudClient::Default().events();
    auto named = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "PlayerNameChanged"; });
    // Fatal, because the next line reads through the iterator.
    ASSERT_NE(named, events.end());
    EXPECT_EQ(named->parameterValue, "Sam_1234");
}

// The welcome screen against the web service stand-in: what the service is told is what is stored.
class WelcomeAtTheServiceTest : public MainMenuTest {
protected:
    // Starts a local service on a database in its own temporary directory and sends the client
    // there instead of to the dead port set by the base class. The web system joins the engine so
    // that requests move on as frames run.
    WelcomeAtTheServiceTest() {
        // This has to be a writable array: mkdtemp replaces the X characters in place with the
        // name it made.
        char pattern[] = "/tmp/ds-menu-web-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
        webservice::StandInOptions options;
        options.databasePath = (dir / "web.sqlite").string();
        service = std::make_unique<webservice::WebServiceStandIn>(options);
        EXPECT_TRUE(service->Start().ok);
        // The port is asked for only after Start has succeeded, since it is read from the running
        // service.
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:" + std::to_string(service->Port()));
        engine->AddSystem(webSystem);
    }
    // The order matters. The web system is a member of this fixture, so it leaves the engine
    // before it is destroyed, and the service is gone before the directory holding its database is
    // deleted. The error code keeps a failed removal from throwing out of the destructor.
    ~WelcomeAtTheServiceTest() override {
        engine->RemoveSystem(webSystem);
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Each round waits for web activity and then runs one frame, so that routines waiting for an
    // answer can go on. It gives up after 500 rounds; the last call to done decides the result, so
    // a condition met in the final round still counts.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            web::WebClient::Default().WaitForActivity(10);
            Frames(1);
        }
        return done();
    }
    // The name the service holds for this device.
    std::string NameAtTheService() {
        const std::string token = Orvanta::UserPrefsManager::GetString(Orvanta::UserPrefsManager::AUTH_TOKEN);
        service->Stop();
        std::string error;
        auto players = webservice::PlayerStore::Open((dir / "web.sqlite").string(), error);
        // The stored token has the form "bearer " plus the key. The prefix is 7 characters, which
        // is what substr(7) removes below.
        if (!players || token.rfind("bearer ", 0) != 0) return "<no player>";
        auto player = players->FindPlayer(token.substr(7));
        // Adds a point before the board is read, so the player has a score when the entry marked
        // as its own is looked for.
        if (!player || !players->AddPoints(*player, 1)) return "<no player>";
        auto board = players->Leaderboard(*player, 10);
        if (board)
            for (const auto& entry : *board)
                if (entry.isMine) return entry.name;
        return "<not listed>";
    }

    std::filesystem::path dir;
    std::unique_ptr<webservice::WebServiceStandIn> service;
    web::WebSystem webSystem;
};

TEST_F(WelcomeAtTheServiceTest, TheServiceGetsExactlyTheStoredName) {
    // Three ways through the naming rules: "  abc " is trimmed to 3 units and gets the suffix, an
    // empty field gets the fixed name, and "Layla Haddad" passes unchanged with its inner space.
    for (const auto& [typed, final] : {std::pair{"  abc ", "abc_1234"}, std::pair{"", "Player_5346"},
                                       std::pair{"Layla Haddad", "Layla Haddad"}}) {
        SCOPED_TRACE(typed);
        auto& host = engine->CreateObject("Sign-in").AddComponent<HostScript>();
        // Only the token is obtained here. No name is stored yet, so the menu loaded afterwards
        // still opens on the welcome screen.
        host.StartRoutine(Orvanta::WebServiceClient::Authenticate("device-7"));
        // Both conditions are needed: a request that has ended may have failed, and only the
        // stored token shows that the sign-in worked.
        ASSERT_TRUE(PumpUntil([] { return web::WebClient::Default().InFlight() == 0 && SignedInNow(); }));
        LoadMenu();
        ASSERT_TRUE(ui::UiDriver::Type(Path("WelcomeMenu/NameField"), typed));
        ASSERT_TRUE(ui::UiDriver::Click(Path("WelcomeMenu/ConfirmButton")));
        // The name change must have reached the service before NameAtTheService stops it.
        ASSERT_TRUE(PumpUntil([] { return web::WebClient::Default().InFlight() == 0; }));
        Frames(2);
        EXPECT_EQ(SK_API::GetPlayerName(), final);
        EXPECT_EQ(NameAtTheService(), final);
        // The service was stopped to read its database, so it is started again and its port read
        // afresh for the next round.
        ASSERT_TRUE(service->Start().ok);
        Orvanta::WebServiceClient::SetBaseUrl("http://127.0.0.1:" + std::to_string(service->Port()));
        // Drops the token and the name. Otherwise the next round would skip the welcome screen,
        // and its wait for a sign-in would be met by the old token.
        prefs::Prefs::DeleteAll();
    }
}

TEST_F(MainMenuSceneTest, NoScreenOpensWhileTheWelcomeScreenHasAnEmptyName) {
    SK_MainMenuManager& menu = LoadMenu();
    ASSERT_TRUE(ui::UiDriver::Type(Path("WelcomeMenu/NameField"), ""));
    // Counted after loading, so that events logged by the load itself do not matter; the refused
    // call must add none.
    const int opened = Events("ScreenOpened");
    menu.OpenMenu(menu.storeMenu.Get());
    EXPECT_TRUE(Showing("WelcomeMenu"));
    EXPECT_FALSE(Showing("StoreMenu"));
    EXPECT_EQ(Events("ScreenOpened"), opened);
}

// ---------------------------------------------------------------- the showroom

TEST_F(MainMenuSceneTest, TheShowroomHoldsEveryCatalogueCarAndShowsOnlyTheSelectedOne) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(menu.instantiatedPlayerCars.size(), catalogue.playerCars.size());
    for (int i = 0; i < catalogue.Count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(menu.instantiatedPlayerCars[i]);
        EXPECT_EQ(menu.instantiatedPlayerCars[i]->name(), catalogue.playerCars[i].CarName());
        // With no stored choice the first car is selected, so index 0 alone is active.
        EXPECT_EQ(menu.instantiatedPlayerCars[i]->activeSelf(), i == 0);
    }
    // The free starter is owned once shown, with no coins taken; the showroom car drives nowhere.
    EXPECT_TRUE(SK_API::IsOwned(0));
    EXPECT_EQ(SK_API::GetCoins(), 10000);
    ASSERT_TRUE(menu.currentPlayerCar);
    carkit::VehicleSceneManager* vehicles = carkit::VehicleSceneManager::Instance();
    ASSERT_NE(vehicles, nullptr);
    // The vehicle manager and the menu must agree on the same controller object, not merely on the
    // same kind of car.
    EXPECT_EQ(vehicles->activePlayerVehicle(), menu.currentPlayerCar->CarController());
    EXPECT_FALSE(menu.currentPlayerCar->CarController()->canControl);
}

// A showroom car is nobody's networked car: no view and no car sync, though the same template gives the
// race's cars both.
TEST_F(MainMenuSceneTest, ShowroomCarsCarryNoCarSync) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    for (const auto& car : menu.instantiatedPlayerCars) {
        ASSERT_TRUE(car);
        SCOPED_TRACE(car->name());
        EXPECT_EQ(car->GetComponentInChildren<VHX_PhotonSync>(true), nullptr);
        EXPECT_EQ(car->GetComponentInChildren<net::NetworkView>(true), nullptr);
        // Makes a second copy from the template found by the car's name. It must have both
        // components, which shows that they were taken off the showroom copy and are not simply
        // absent from the template.
        engine::GameObject* raceCar = engine::Engine::Get().Instantiate("Player Cars/" + car->name());
        ASSERT_NE(raceCar, nullptr);
        EXPECT_NE(raceCar->GetComponent<VHX_PhotonSync>(), nullptr);
        EXPECT_NE(raceCar->GetComponent<net::NetworkView>(), nullptr);
        // Destroyed at once, so that no frame runs with a networked car standing in the menu.
        engine::Engine::DestroyImmediate(raceCar);
    }
}

TEST_F(MainMenuSceneTest, SteppingWrapsAroundBothEnds) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    const int last = SK_PlayerCars::Instance().Count() - 1;
    // A new profile starts at index 0, so one step back must land on the last car and one step
    // forward from there on 0 again.
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/PreviousButton")));
    EXPECT_EQ(menu.selectedPlayerCarIndex, last);
    EXPECT_TRUE(menu.instantiatedPlayerCars[last]->activeSelf());
    EXPECT_FALSE(menu.instantiatedPlayerCars[0]->activeSelf());
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/NextButton")));
    EXPECT_EQ(menu.selectedPlayerCarIndex, 0);
}

TEST_F(MainMenuSceneTest, AStoredCarIndexOutsideTheCatalogueShowsTheNearestCar) {
    // 7 lies past the end and must become the last index; -3 must become 0. The upper case tests
    // the limit only while the catalogue has at most seven cars.
    for (int stored : {7, -3}) {
        SCOPED_TRACE(stored);
        SignedIn("Rana");
        prefs::Prefs::SetInt("PlayerVehicle", stored);
        SK_MainMenuManager& menu = LoadMenu();
        const int expected = stored < 0 ? 0 : SK_PlayerCars::Instance().Count() - 1;
        EXPECT_EQ(menu.selectedPlayerCarIndex, expected);
        EXPECT_TRUE(menu.instantiatedPlayerCars[expected]->activeSelf());
    }
}

// One row of the purchase table: the balance before the click and what must hold after it. An
// empty banner text means that no message may appear.
struct Purchase {
    const char* what;
    int balance;
    bool bought;
    int coinsAfter;
    const char* banner;
};

TEST_F(MainMenuSceneTest, BuyingACarTakesItsPriceOrSaysHowManyCoinsAreMissing) {
    // A missing second car gives price 0, which the check below turns into a clear failure.
    // Requiring more than 1 also keeps the "one coin short" balance above zero.
    const int price = SK_PlayerCars::Instance().At(1) ? SK_PlayerCars::Instance().At(1)->price : 0;
    ASSERT_GT(price, 1);
    // The limit is tested from both sides: a balance equal to the price is enough and leaves 0,
    // while one coin less is refused, keeps its coins and names exactly 1 as missing.
    const Purchase cases[] = {
        {"exactly the price", price, true, 0, ""},
        {"one coin short", price - 1, false, price - 1,
         "Not Enough Coins! You have to earn 1 more coins to buy this vehicle"},
        {"plenty", price + 2500, true, 2500, ""},
    };
    for (const Purchase& c : cases) {
        SCOPED_TRACE(c.what);
        SignedIn("Rana");
        // Written before the load, so the menu already opens with this balance.
        prefs::Prefs::SetInt("Currency", c.balance);
        SK_MainMenuManager& menu = LoadMenu();
        ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/NextButton")));
        EXPECT_TRUE(Showing("MainMenu/BuyButton"));
        EXPECT_TRUE(Showing("MainMenu/LockedImage"));
        EXPECT_FALSE(Showing("MainMenu/ModCarPanel"));
        EXPECT_EQ(ui::UiDriver::TextOf(Path("MainMenu/Price")), std::to_string(price));
        // The client keeps its events across the cases, so only the increase caused by this click
        // is compared.
        const int succeeded = Events("CarBuySuccess"), failed = Events("CarBuyFailed");
        ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/BuyButton")));
        EXPECT_EQ(SK_API::IsOwned(1), c.bought);
        EXPECT_EQ(SK_API::GetCoins(), c.coinsAfter);
        EXPECT_EQ(Events("CarBuySuccess") - succeeded, c.bought ? 1 : 0);
        EXPECT_EQ(Events("CarBuyFailed") - failed, c.bought ? 0 : 1);
        EXPECT_EQ(Banner(), c.banner);
        // An owned car offers selecting and the garage; a bought one is not selected yet.
        EXPECT_EQ(Showing("MainMenu/BuyButton"), !c.bought);
        EXPECT_EQ(Showing("MainMenu/LockedImage"), !c.bought);
        EXPECT_EQ(Showing("MainMenu/SelectButton"), c.bought);
        EXPECT_EQ(Showing("MainMenu/ModCarPanel/GarageButton"), c.bought);
        // Buying must not change the stored choice; the car becomes the player's vehicle only
        // through the select button.
        EXPECT_EQ(SK_API::GetVehicle(), 0);
        if (c.bought) {
            ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/SelectButton")));
            EXPECT_EQ(SK_API::GetVehicle(), 1);
            EXPECT_TRUE(Showing("MainMenu/SelectedButton"));
            EXPECT_FALSE(Showing("MainMenu/SelectButton"));
        }
        (void)menu;
        // Removes the ownership of car 1, so the next case again starts with a locked car. The
        // sign-in goes too, which is why SignedIn is called in each round.
        prefs::Prefs::DeleteAll();
        Seconds(SK_UIInformer::kMessageSeconds + 0.5f); // the banner is over before the next case
    }
}

TEST_F(MainMenuSceneTest, ARewardedAdUnlocksTheCarShownWhenItWasAskedFor) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/NextButton")));
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/LockedImage/WatchAdButton")));
    // The ad was asked for at index 1, and this step moves to 2 before any frame can deliver the
    // reward. The unlock must go to the car remembered at the click, not to the one shown when the
    // ad ends.
    menu.SelectNext(); // the player moves on before the ad ends
    Frames(2);
    EXPECT_TRUE(SK_API::IsOwned(1));
    EXPECT_FALSE(SK_API::IsOwned(2));
    EXPECT_EQ(SK_API::GetCoins(), 10000);
    EXPECT_EQ(Events("UnlockCarSuccess"), 1);
}

TEST_F(MainMenuSceneTest, ACarCarriesItsStoredLoadoutInTheFrameItIsShown) {
    SignedIn("Rana");
    SK_API::UnlockCar(1);
    carkit::CustomizationLoadout stored;
    // A level other than stock, so that a car shown without its loadout would fail the check.
    stored.engineLevel = 2;
    const std::string car(SK_PlayerCars::Instance().At(1)->CarName());
    // The loadout is kept as JSON under the car's own name and must be there before the menu
    // loads.
    prefs::Prefs::SetString(car, stored.ToJson());
    SK_MainMenuManager& menu = LoadMenu();
    // No frame runs between this step and the check below, so the loadout has to be applied inside
    // the call itself.
    menu.SelectNext();
    // A garage click in this very frame works on the stored level, not on a car still at stock.
    VHX_VehicleUpgrade_UpgradeManager* upgrades = SK_ShownCar::Upgrades();
    ASSERT_NE(upgrades, nullptr);
    EXPECT_EQ(upgrades->EngineLevel(), 2);
}

// ---------------------------------------------------------------- stat bars

TEST_F(MainMenuSceneTest, StatBarsEaseTowardTheShownCarAndDropWithoutOne) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    ASSERT_TRUE(menu.currentPlayerCar);
    const SK_StatBars::Targets stats = SK_StatBars::Of(menu.currentPlayerCar->CarController());
    // The targets may be without a value, so they are tested before being read.
    ASSERT_TRUE(stats.engine && stats.engineMax && stats.speedMax);
    EXPECT_GT(*stats.engineMax, *stats.engine);
    // The bars move toward their targets over time, so they get four seconds to come within 0.01.
    Seconds(4.0f);
    EXPECT_NEAR(menu.engine->value(), *stats.engine, 0.01f);
    EXPECT_NEAR(menu.engineMax->value(), *stats.engineMax, 0.01f);
    EXPECT_NEAR(menu.speed->value(), *stats.speed, 0.01f);

    // Reading makes nothing; without a shown car every bar drops to 0 at once.
    const int children = menu.currentPlayerCar->transform().childCount();
    // Ten frames of reading the stats must leave the car's child count as it was.
    Frames(10);
    EXPECT_EQ(menu.currentPlayerCar->transform().childCount(), children);
    menu.currentPlayerCar = nullptr;
    Frames(1);
    EXPECT_EQ(menu.engine->value(), 0.0f);
    EXPECT_EQ(menu.engineMax->value(), 0.0f);
}

// ---------------------------------------------------------------- coin store and scenes

TEST_F(MainMenuSceneTest, ACoinPackIsGrantedOnceOnConfirmAndTheLastChoiceWins) {
    SignedIn("Rana");
    LoadMenu();
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/ShopButton")));
    ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/Packs/Pocket Money")));
    EXPECT_EQ(ui::UiDriver::TextOf(Path("StoreMenu/PurchaseConfirmation/Price")), "0.99");
    // A second pack is chosen without confirming the first. Only this one may count, so the
    // balance ends at 10000 + 25000 and the first pack adds nothing.
    ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/Packs/Coin Bag")));
    EXPECT_EQ(ui::UiDriver::TextOf(Path("StoreMenu/PurchaseConfirmation/Price")), "4.99");
    ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/PurchaseConfirmation/Buttons/ConfirmButton")));
    EXPECT_EQ(SK_API::GetCoins(), 10000 + 25000);
    EXPECT_FALSE(Showing("StoreMenu/PurchaseConfirmation"));
    // Nothing remembered: nothing granted.
    SK_MainMenuManager::Instance()->ConfirmPurchaseStoreItem();
    ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/Packs/Coin Chest")));
    ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/PurchaseConfirmation/Buttons/CancelButton")));
    // Confirm is called directly, since the dialog was cancelled. Cancelling must have cleared the
    // remembered pack, or its coins would be granted here.
    SK_MainMenuManager::Instance()->ConfirmPurchaseStoreItem();
    EXPECT_EQ(SK_API::GetCoins(), 10000 + 25000);
}

TEST_F(MainMenuSceneTest, TheStoresRewardedAdGrantsCoinsOnlyWhenWatched) {
    const struct {
        const char* what;
        services::RewardedOutcome outcome;
        bool ready;
        int coins;
    } cases[] = {
        {"watched", services::RewardedOutcome::Watched, true, 11000},
        {"skipped", services::RewardedOutcome::Skipped, true, 10000},
        {"no ad ready", services::RewardedOutcome::Watched, false, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignedIn("Rana");
        // The ads client is shared, so each round sets both the outcome and the readiness instead
        // of relying on what the last one left.
        services::AdsClient::Default().SetRewardedOutcome(c.outcome);
        services::AdsClient::Default().SetRewardedReady(c.ready);
        LoadMenu();
        ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/ShopButton")));
        ASSERT_TRUE(ui::UiDriver::Click(Path("StoreMenu/RewardedAdPanel/WatchAdButton")));
        Frames(2);
        EXPECT_EQ(SK_API::GetCoins(), c.coins);
        // A balance still at 10000 means that no reward was given, and then the panel must stay
        // open for another try; it closes only after the grant.
        EXPECT_EQ(Showing("StoreMenu/RewardedAdPanel"), c.coins == 10000);
        prefs::Prefs::DeleteAll();
    }
}

TEST_F(MainMenuSceneTest, OnlyAGameplaySceneIsEverChosenOrLoaded) {
    SignedIn("Rana");
    SK_MainMenuManager& menu = LoadMenu();
    // A valid scene is stored first, so that a refused index can be seen to leave it unchanged.
    SK_API::SetScene(game::GameplaySceneIndex);
    // Covers a negative index, zero, the menu's own scene and one past the end. Both the choice
    // and the direct opening must refuse each of them.
    for (int index : {-1, 0, int{game::MainMenuIndex}, 99}) {
        SCOPED_TRACE(index);
        menu.SelectScene(index);
        menu.OpenScene(index);
        EXPECT_EQ(SK_API::GetScene(), game::GameplaySceneIndex);
        EXPECT_FALSE(menu.async);
        EXPECT_TRUE(log.Contains("is not a gameplay scene"));
        // Cleared so that the message found in the next round must come from that round.
        log.Clear();
    }
    // A stored scene this build lacks is not loaded either.
    SK_API::SetScene(99);
    menu.OpenScene();
    EXPECT_FALSE(menu.async);
    // Online, a chosen scene is only stored.
    SK_API::SetMultiplayer(true);
    // The index is valid here, so it is the multiplayer flag that keeps the load from starting.
    menu.SelectScene(game::GameplaySceneIndex);
    EXPECT_FALSE(menu.async);
    EXPECT_EQ(prefs::Prefs::GetInt("SelectedLevelIndex"), game::GameplaySceneIndex);
}

TEST_F(MainMenuSceneTest, TheOfflineRoadLeadsThroughTheScreensIntoTheRace) {
    SignedIn("Rana");
    LoadMenu();
    // The order is that of the screens, each button standing on the screen the one before it
    // opens. The last click picks the map and starts the load.
    for (const char* button : {"MainMenu/PlayButton", "PlayModeMenu/OfflineButton", "GameTypeMenu/FreeRideButton",
                               "SceneSelectMenu/Levels/Desert Plaza"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(ui::UiDriver::Click(Path(button)));
    }
    // Checked before any further frame, since the loading screen belongs to the menu scene that
    // the race is about to replace.
    EXPECT_TRUE(Showing("LoadingMenu"));
    EXPECT_FALSE(SK_API::IsMultiplayer());
    Frames(3);
    EXPECT_EQ(engine->GetActiveScene().buildIndex(), game::GameplaySceneIndex);
}

TEST_F(MainMenuSceneTest, QuittingSavesTheStoreFirst) {
    SignedIn("Rana");
    LoadMenu();
    // Loading may already have saved, so the test asks for exactly one save more than before the
    // click.
    const int saves = memoryStore->SaveCount();
    ASSERT_TRUE(ui::UiDriver::Click(Path("MainMenu/QuitButton")));
    EXPECT_EQ(memoryStore->SaveCount(), saves + 1);
    // Quitting is read as a request on the engine, so the test itself runs on.
    EXPECT_TRUE(engine->quitRequested());
}

} // namespace
