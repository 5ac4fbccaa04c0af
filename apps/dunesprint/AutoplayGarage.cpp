// Scenario "garage": in the main menu, from the profile a drift run left, it repairs the dents the
// drive left on the car on show, tries to buy a car it
// cannot afford, watches a rewarded ad for coins, buys the cheapest priced car it can afford (or finds
// it owned), selects it, paints it, fits it with wheels, buys an engine upgrade level, changes the
// music volume, the quality level and the draw distance in the options, and quits with the menu's quit
// button. It reads prices, coins and the banner off the screen, as a player does.
#include "apps/dunesprint/AutoplayDriver.h"
#include "core/SK_API.h"
#include "core/SK_OptionsManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_ShownCar.h"
#include "platform/carkit/CarController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"
#include "vehicle/VHX_Damage.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

constexpr const char* kPlayerName = "Garage Tester";
constexpr const char* kPaint = "Paint Red";
constexpr const char* kWheel = "Wheel Sport";
constexpr float kMusicVolume = 0.4f;
constexpr float kDrawDistanceMetres = 600.0f;
constexpr int kAdFrames = 30; // the ad's answer comes a frame or so after it is asked for

struct Step {
    std::string name;
    int coins = 0;
    std::string banner; // what the banner said, when it said something
};

struct GarageSummary {
    int coins = 0;
    std::vector<Step> steps;
    std::vector<std::string> ownedCars;
    std::string selectedCar;
    std::vector<std::string> problems;
};

} // namespace
} // namespace app

template <>
struct json::Fields<app::Step> {
    static constexpr auto value = fields(field("name", &app::Step::name), field("coins", &app::Step::coins),
                                         field("banner", &app::Step::banner));
};

template <>
struct json::Fields<app::GarageSummary> {
    using S = app::GarageSummary;
    static constexpr auto value = fields(field("coins", &S::coins), field("steps", &S::steps),
                                         field("ownedCars", &S::ownedCars), field("selectedCar", &S::selectedCar),
                                         field("problems", &S::problems));
};

namespace app {
namespace {

// The stored options, each as the store holds it (absent ones left out).
json::Value StoredOptions() {
    json::Value options = json::Value::object();
    for (const char* key : {SK_OptionsManager::kControllerType, SK_OptionsManager::kQualityLevel,
                            SK_OptionsManager::kDrawDistance, SK_OptionsManager::kCameraOffset,
                            SK_OptionsManager::kCameraLookBack, SK_OptionsManager::kPP, SK_OptionsManager::kShadows})
        if (prefs::Prefs::HasKey(key)) options[key] = prefs::Prefs::GetInt(key);
    for (const char* key : {SK_OptionsManager::kMasterVolume, SK_OptionsManager::kMusicVolume, SK_OptionsManager::kVoiceVolume})
        if (prefs::Prefs::HasKey(key)) options[key] = json::ToValue(prefs::Prefs::GetFloat(key));
    return options;
}

// The repair of the car on show: its dents before and after, and whether its stored record says so.
struct RepairSeen {
    std::string car;
    int verticesBefore = 0;
    int verticesAfter = 0;
    bool recordRepaired = false;
};

struct GarageReport final : AutoplayReport {
    std::vector<Step> steps;
    std::optional<RepairSeen> repair;

    // The profile's coins, the steps, the owned and selected cars, the selected car's stored loadout
    // and the stored options.
    json::Value Summary() const override {
        GarageSummary s;
        s.coins = SK_API::GetCoins();
        s.steps = steps;
        const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
        for (int i = 0; i < catalogue.Count(); ++i)
            if (SK_API::IsOwned(i)) s.ownedCars.emplace_back(catalogue.playerCars[i].CarName());
        if (const auto* selected = catalogue.At(SK_API::GetVehicle())) s.selectedCar = std::string(selected->CarName());
        s.problems = problems;
        json::Value out = json::ToValue(s);
        out["loadout"] = StoredJson(s.selectedCar);
        out["options"] = StoredOptions();
        if (repair)
            out["repair"] = {{"car", repair->car},
                             {"verticesBefore", repair->verticesBefore},
                             {"verticesAfter", repair->verticesAfter},
                             {"recordRepaired", repair->recordRepaired}};
        return out;
    }
};

std::optional<int> Number(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

class GaragePlayer final : public AutoplayDriver {
public:
    std::shared_ptr<GarageReport> report = std::make_shared<GarageReport>();
    std::shared_ptr<AutoplayReport> Report() const override { return report; }

protected:
    engine::Routine Play() override;

private:
    // The coins the top bar shows.
    int Coins() const { return Number(ui::UiDriver::TextOf(MenuPath("TopBar/Coins"))).value_or(-1); }
    // The price the showroom shows for the car on show; none when it is owned.
    std::optional<int> ShownPrice() const;
    std::string Banner() const { return ui::UiDriver::TextOf("SK_UIInformer/InfoText"); }
    // Ends a step once the screen has caught up (labels are set every frame).
    engine::Routine EndStep(std::string name, bool withBanner = false);

    engine::Routine RepairTheShownCar();
    engine::Routine TryTheDearestCar();
    engine::Routine WatchAnAdForCoins();
    engine::Routine BuyTheCheapestCar();
    engine::Routine Customize();
    engine::Routine ChangeOptions();
    // A priced garage item: a first click buys it when it is locked, the next one applies it.
};

std::optional<int> GaragePlayer::ShownPrice() const {
    if (!Showing(MenuPath("MainMenu/BuyButton"))) return std::nullopt;
    return Number(ui::UiDriver::TextOf(MenuPath("MainMenu/Price")));
}

engine::Routine GaragePlayer::EndStep(std::string name, bool withBanner) {
    co_await engine::NextFrame();
    Step step{std::move(name), Coins(), withBanner ? Banner() : std::string()};
    Say(fmt::format("{}: {} coins{}", step.name, step.coins, step.banner.empty() ? "" : " (" + step.banner + ")"));
    report->steps.push_back(std::move(step));
}

// A stored damage record whose damaged copies are the undamaged ones: the car as repaired.
bool StoredRecordRepaired(const std::string& key) {
    const json::Value record = StoredJson(key);
    return record.is_object() && record.contains("damagedMeshData") && record.contains("damagedWheelData") &&
           record["damagedMeshData"] == record["originalMeshData"] &&
           record["damagedWheelData"] == record["originalWheelData"];
}

engine::Routine GaragePlayer::RepairTheShownCar() {
    carkit::CarController* car = SK_ShownCar::Car();
    const VHX_Damage* damage = car ? car->FindPart<VHX_Damage>() : nullptr;
    if (!damage) co_return;
    // The shown car comes up with its stored dents once its damage part has loaded them.
    engine::Ref<const VHX_Damage> seen(damage);
    auto settled = [seen] { return !seen || (seen->initialized() && !seen->applying() && !seen->deformingNow()); };
    co_await Wait(settled, "the shown car's dents to show");
    if (!seen) co_return;
    RepairSeen repair{car->gameObject().name(), seen->DamageSummary().vertices};
    if (repair.verticesBefore == 0) {
        Say(repair.car + " has no dents to repair");
        co_return;
    }
    if (!ClickMenu("MainMenu/ModCarPanel/GarageButton") || !ClickMenu("GarageMenu/Repair")) co_return;
    const std::string key = seen->RecordKey();
    auto repaired = [seen, key] {
        return !seen || (seen->repaired() && !seen->repairNow() && !seen->applying() && StoredRecordRepaired(key));
    };
    co_await Wait(repaired, "the repair to show and be stored");
    if (!seen) co_return;
    repair.verticesAfter = seen->DamageSummary().vertices;
    repair.recordRepaired = StoredRecordRepaired(key);
    (void)ClickMenu("GarageMenu/Back");
    Say(fmt::format("repaired {}: {} vertices out of place before, {} after", repair.car, repair.verticesBefore,
                    repair.verticesAfter));
    report->repair = std::move(repair);
    co_await EndStep("repair");
}

engine::Routine GaragePlayer::TryTheDearestCar() {
    // Around the showroom once, noting the unowned cars and their prices.
    std::string dearest;
    int dearestPrice = -1;
    for (int i = 0; i < SK_PlayerCars::Instance().Count(); ++i) {
        if (std::optional<int> price = ShownPrice(); price && *price > dearestPrice) {
            dearestPrice = *price;
            dearest = ShownCar();
        }
        if (!ClickMenu("MainMenu/NextButton")) co_return;
    }
    if (dearest.empty() || dearestPrice <= Coins()) {
        Problem("no car in the showroom is out of reach");
        co_return;
    }
    if (!ShowCar(dearest) || !ClickMenu("MainMenu/BuyButton")) co_return;
    co_await EndStep("buy " + dearest + " refused", true);
    if (!Showing(MenuPath("MainMenu/BuyButton"))) Problem(dearest + " was sold without the coins");
}

engine::Routine GaragePlayer::WatchAnAdForCoins() {
    if (!ClickMenu("MainMenu/ShopButton")) co_return;
    const int before = Coins();
    if (!ClickMenu("StoreMenu/RewardedAdPanel/WatchAdButton")) co_return;
    int frames = 0;
    auto paid = [this, before, &frames] { return Coins() != before || ++frames > kAdFrames; };
    co_await Wait(paid, "the rewarded ad");
    if (Coins() == before) Problem("the rewarded ad brought no coins");
    co_await EndStep("rewarded ad");
    (void)ClickMenu("StoreMenu/BackButton");
}

engine::Routine GaragePlayer::BuyTheCheapestCar() {
    // The cheapest priced car that is owned already or within reach.
    const SK_PlayerCars& catalogue = SK_PlayerCars::Instance();
    std::string cheapest;
    int cheapestPrice = 0;
    bool owned = false;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const std::optional<int> price = ShownPrice();
        const std::string car = ShownCar();
        int listed = 0; // what an owned car cost (the showroom shows no price for it)
        for (const auto& entry : catalogue.playerCars)
            if (entry.CarName() == car) listed = entry.price;
        if (!price && listed > 0 && (cheapest.empty() || listed < cheapestPrice)) {
            cheapest = car, cheapestPrice = listed, owned = true;
        } else if (price && *price <= Coins() && (cheapest.empty() || *price < cheapestPrice)) {
            cheapest = car, cheapestPrice = *price, owned = false;
        }
        if (!ClickMenu("MainMenu/NextButton")) co_return;
    }
    if (cheapest.empty()) {
        Problem("no priced car is owned or within reach");
        co_return;
    }
    if (!ShowCar(cheapest)) co_return;
    if (owned) {
        co_await EndStep(cheapest + " owned already");
    } else {
        if (!ClickMenu("MainMenu/BuyButton")) co_return;
        co_await EndStep("buy " + cheapest);
    }
    if (Showing(MenuPath("MainMenu/SelectButton")) && !ClickMenu("MainMenu/SelectButton")) co_return;
    if (!Showing(MenuPath("MainMenu/SelectedButton"))) Problem(cheapest + " could not be selected");
}

engine::Routine GaragePlayer::Customize() {
    if (!ClickMenu("MainMenu/ModCarPanel/GarageButton")) co_return;
    co_await UseGarageItem("Paint", kPaint);
    co_await EndStep(std::string("paint ") + kPaint);
    co_await UseGarageItem("Wheels", kWheel);
    co_await EndStep(std::string("wheels ") + kWheel);
    if (ClickMenu("GarageMenu/Tabs/Upgrades")) {
        const std::string levelPath = MenuPath("GarageMenu/Upgrades/Engine/Level");
        const std::string level = ui::UiDriver::TextOf(levelPath);
        // A player short of coins still presses it, and is told how many are missing.
        (void)ui::UiDriver::Click(MenuPath("GarageMenu/Upgrades/Engine"));
        co_await engine::NextFrame();
        if (ui::UiDriver::TextOf(levelPath) != level)
            co_await EndStep("engine upgrade from level " + level);
        else
            co_await EndStep("engine upgrade refused", true);
    }
    (void)ClickMenu("GarageMenu/Back");
}

engine::Routine GaragePlayer::ChangeOptions() {
    if (!ClickMenu("MainMenu/OptionsButton")) co_return;
    (void)Drag(MenuPath("OptionsMenu/Panel/MusicVolume"), kMusicVolume);
    // Another quality than the one on.
    const engine::GameObject* medium = ui::UiDriver::Find(MenuPath("OptionsMenu/Panel/Quality/Med"));
    const auto* toggle = medium ? medium->GetComponent<ui::Toggle>() : nullptr;
    (void)ClickMenu(toggle && toggle->isOn() ? "OptionsMenu/Panel/Quality/High" : "OptionsMenu/Panel/Quality/Med");
    (void)Drag(MenuPath("OptionsMenu/Panel/DrawDistance"), kDrawDistanceMetres);
    co_await EndStep("options");
    (void)ClickMenu("OptionsMenu/BackButton");
}

engine::Routine GaragePlayer::Play() {
    co_await WaitForMainMenuSignedIn();
    if (PassWelcomeScreen(kPlayerName)) {
        co_await EndStep("start");
        co_await RepairTheShownCar();
        co_await TryTheDearestCar();
        co_await WatchAnAdForCoins();
        co_await BuyTheCheapestCar();
        co_await Customize();
        co_await ChangeOptions();
        if (ClickMenu("MainMenu/QuitButton")) co_return; // the menu ends the run
    }
    engine::Engine::Get().RequestQuit();
}

} // namespace

std::shared_ptr<AutoplayReport> StartGarageScenario(engine::GameObject& host, std::function<void(const std::string&)> print) {
    auto& player = host.AddComponent<GaragePlayer>();
    player.print = std::move(print);
    return player.report;
}

} // namespace app
