/*
 * Builds the garage's tabs, panels and item buttons and connects them to the car on show. Click
 * callbacks ask SK_ShownCar for the car at the moment of the click, so no control holds on to a
 * car and the same buttons serve whichever one is shown. Part changes go through OnShownCar, which
 * picks the manager and logs a missing part or a refused change, while priced items also carry a
 * purchasable component. BuildGaragePanels fills the panels in table order with activation
 * suspended and stores each panel and tab in a field of the SK_ModHandler it returns.
 */
#include "game/MenuGaragePanels.h"

#include "core/SK_ModHandler.h"
#include "core/SK_ShownCar.h"
#include "core/SK_UIPurchasable.h"
#include "core/SK_UIPurchasable_ForUpgrades.h"
#include "game/UiBuild.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DamageReceiver.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "vehicle/VHX_Customizer.h"

#include <string>

namespace game {
namespace {

using engine::Color;

// Runs `change` on the shown car's part manager of that kind; tells the log when there is none.
template <typename Manager, typename Change>
void OnShownCar(Manager* (VHX_Customizer::*find)(), const char* what, Change change) {
    // Having no customizer and having a customizer without this manager both leave `manager` null,
    // so they end in the same warning and `change` is not run.
    VHX_Customizer* customizer = SK_ShownCar::Customizer();
    Manager* manager = customizer ? (customizer->*find)() : nullptr;
    if (!manager) {
        engine::Log::Warning(std::string("Garage: the shown car has no ") + what);
        return;
    }
    // `change` has to return a bool, where false means the manager turned the change down. The
    // refusal is only logged; the caller gets no result back.
    if (!change(*manager)) engine::Log::Warning(std::string("Garage: the shown car's ") + what + " refused the change");
}

// An item button that applies something to the shown car; priced items are bought first.
engine::GameObject& Item(const std::string& name, engine::GameObject& panel, int price, std::function<void()> apply,
                         Color swatch = Color::white()) {
    // The apply callback is attached in the same way whatever the price. For priced items the
    // buying is left to the SK_UIPurchasable added to the same object below.
    ui::Button& button = UiBuild::Swatch(name, panel, swatch, std::move(apply));
    engine::GameObject& item = button.gameObject();
    UiBuild::Label("Text", item, name);
    // Free items stop here with just a swatch and a caption: "Paint White" at price 0 gets no
    // price label, no lock image and no purchasable component.
    if (price <= 0) return item;
    ui::Text& priceLabel = UiBuild::Label("Price Label", item, "");
    engine::GameObject& locked = UiBuild::Node("Locked", item);
    // The lock image is a child of the button, so it is kept out of raycasts; otherwise it could
    // take the clicks meant for the button.
    locked.AddComponent<ui::Image>().SetRaycastTarget(false);
    // The fields are filled in after the component is added. That works because BuildGaragePanels
    // has suspended activation, so the component's hooks run only once the price, label and lock
    // are in place.
    auto& purchasable = item.AddComponent<SK_UIPurchasable>();
    purchasable.price = price;
    purchasable.priceText = &priceLabel;
    purchasable.lockImage = &locked;
    return item;
}

void PaintPanel(engine::GameObject& panel) {
    struct Paint {
        const char* name;
        Color color;
        int price;
    } paints[] = {
        {"Paint White", Color::white(), 0},
        {"Paint Red", {0.78f, 0.08f, 0.08f, 1.0f}, GaragePrices::kPaint},
        {"Paint Blue", {0.1f, 0.25f, 0.8f, 1.0f}, GaragePrices::kPaint},
        {"Paint Black", Color::black(), GaragePrices::kPaint},
        {"Paint Yellow", {0.95f, 0.8f, 0.1f, 1.0f}, GaragePrices::kPaint},
        {"Paint Green", {0.1f, 0.6f, 0.2f, 1.0f}, GaragePrices::kPaint},
        {"Paint Orange", {0.95f, 0.45f, 0.05f, 1.0f}, GaragePrices::kPaint},
    };
    // The table is local to this function, so each callback copies its colour instead of keeping a
    // reference to the row. The same colour also tints the button's swatch.
    for (const Paint& p : paints) {
        Item(p.name, panel, p.price,
             [color = p.color] {
                 OnShownCar(&VHX_Customizer::PaintManager, "paint", [color](auto& m) { return m.Paint(color); });
             },
             p.color);
    }
}

void WheelsPanel(engine::GameObject& panel) {
    // The index goes straight to ChangeWheels, so it must match the wheel manager's own numbering.
    // The stock set is index 0, unlike the part lists below, where the free entry is -1.
    struct Wheel {
        const char* name;
        int index;
        int price;
    } wheels[] = {{"Wheel Stock", 0, 0}, {"Wheel Sport", 1, GaragePrices::kSportWheels},
                  {"Wheel Mesh", 2, GaragePrices::kMeshWheels}};
    for (const Wheel& w : wheels) {
        Item(w.name, panel, w.price, [index = w.index] {
            OnShownCar(&VHX_Customizer::WheelManager, "rims", [index](auto& m) { return m.ChangeWheels(index); });
        });
    }
}

// Parts picked from a list (spoilers, sirens, neons): index -1 takes the part off.
template <typename Manager>
void PartsPanel(engine::GameObject& panel, Manager* (VHX_Customizer::*find)(), const char* what,
                std::initializer_list<std::pair<const char*, int>> items) {
    // Indices follow the order of the list, so the entry that takes the part off must come first.
    // For the spoilers, "Spoiler None" gets -1, "Spoiler Lip" 0 and "Spoiler Wing" 1; an entry put
    // in the middle would shift the index of those after it.
    int index = -1;
    for (const auto& [name, price] : items) {
        // `what` is captured as a bare pointer, so callers must pass a string literal or other
        // text that lives as long as the button.
        Item(name, panel, price, [find, what, index] {
            OnShownCar(find, what, [index](auto& m) { return m.Upgrade(index); });
        });
        ++index;
    }
}

void DecalsPanel(engine::GameObject& panel) {
    // Same numbering as in PartsPanel: none is -1, flames 0 and stripes 1. Decals have their own
    // function because their Upgrade also takes a position.
    int index = -1;
    for (const auto& [name, price] :
         {std::pair{"Decal None", 0}, {"Decal Flames", GaragePrices::kDecal}, {"Decal Stripes", GaragePrices::kDecal}}) {
        // Decals go on both sides of the car.
        Item(name, panel, price, [index] {
            // The right side is tried only once the left has accepted, and a refusal on either
            // side gives a single warning.
            OnShownCar(&VHX_Customizer::DecalManager, "decals", [index](carkit::DecalManager& m) {
                return m.Upgrade(static_cast<int>(carkit::DecalPosition::Left), index) &&
                       m.Upgrade(static_cast<int>(carkit::DecalPosition::Right), index);
            });
        });
        ++index;
    }
}

using SliderSetter = bool (carkit::CustomizationManager::*)(float);
using SwitchSetter = bool (carkit::CustomizationManager::*)(bool);

// The tuning controls; they show the shown car's values each time the tab opens them.
std::function<void()> CustomizationPanel(engine::GameObject& panel) {
    // Each row pairs the setter that writes a value to the car with the data field that reads it
    // back. Both must concern the same quantity, or the slider would show one setting and change
    // another.
    struct Tuning {
        const char* name;
        const char* caption;
        float min, max;
        SliderSetter set;
        float carkit::CustomizationData::*value;
    } tunings[] = {
        {"FrontCamber", "Front camber", -5.0f, 5.0f, &carkit::CustomizationManager::SetFrontCambers,
         &carkit::CustomizationData::cambersFront},
        {"RearCamber", "Rear camber", -5.0f, 5.0f, &carkit::CustomizationManager::SetRearCambers,
         &carkit::CustomizationData::cambersRear},
        {"FrontSuspension", "Front height", 0.1f, 0.3f, &carkit::CustomizationManager::SetFrontSuspensionsDistances,
         &carkit::CustomizationData::suspensionDistanceFront},
        {"RearSuspension", "Rear height", 0.1f, 0.3f, &carkit::CustomizationManager::SetRearSuspensionsDistances,
         &carkit::CustomizationData::suspensionDistanceRear},
    };
    // The driving aids follow the same pattern with bool members. The name serves as both object
    // name and caption.
    struct Aid {
        const char* name;
        SwitchSetter set;
        bool carkit::CustomizationData::*value;
    } aids[] = {{"ABS", &carkit::CustomizationManager::SetABS, &carkit::CustomizationData::ABS},
                {"ESP", &carkit::CustomizationManager::SetESP, &carkit::CustomizationData::ESP},
                {"TCS", &carkit::CustomizationManager::SetTCS, &carkit::CustomizationData::TCS}};
    // Holds one refresher per control, each copying its own field from the car's data into its
    // slider or toggle.
    std::vector<std::function<void(const carkit::CustomizationData&)>> shows;
    for (const Tuning& t : tunings) {
        ui::Slider& slider = UiBuild::Slider(t.name, panel, t.caption, t.min, t.max, false);
        // The member pointer is copied out of the row because the table is gone by the time the
        // slider moves. Setting "FrontCamber" to 2.5 thus ends in SetFrontCambers(2.5f) on the
        // shown car.
        slider.onValueChanged.AddListener([set = t.set](float v) {
            OnShownCar(&VHX_Customizer::CustomizationManager, "tuning", [set, v](auto& m) { return (m.*set)(v); });
        });
        // The value is set without notifying, so that showing a car's setting does not run the
        // listener above and write it back to the car.
        shows.push_back([s = engine::Ref<ui::Slider>(&slider), value = t.value](const carkit::CustomizationData& d) {
            if (s) s->SetValueWithoutNotify(d.*value);
        });
    }
    for (const Aid& a : aids) {
        ui::Toggle& toggle = UiBuild::Toggle(a.name, panel, a.name);
        toggle.onValueChanged.AddListener([set = a.set](bool on) {
            OnShownCar(&VHX_Customizer::CustomizationManager, "tuning", [set, on](auto& m) { return (m.*set)(on); });
        });
        // Refreshed silently for the same reason as the sliders; the handle check skips a toggle
        // that no longer exists.
        shows.push_back([t = engine::Ref<ui::Toggle>(&toggle), value = a.value](const carkit::CustomizationData& d) {
            if (t) t->SetIsOnWithoutNotify(d.*value);
        });
    }
    // The returned function owns the refreshers and looks the car up on each call, so it shows the
    // car of that moment. With no customizer or no customization manager it leaves the controls as
    // they were and, unlike OnShownCar, logs nothing.
    return [shows = std::move(shows)] {
        VHX_Customizer* customizer = SK_ShownCar::Customizer();
        if (carkit::CustomizationManager* m = customizer ? customizer->CustomizationManager() : nullptr)
            for (const auto& show : shows) show(m->data());
    };
}

// These buttons get no apply callback, unlike those made by Item. The upgrade kind, price and
// labels are handed to the SK_UIPurchasable_ForUpgrades on the same object, and both labels start
// out empty.
void UpgradesPanel(engine::GameObject& panel) {
    struct Upgrade {
        const char* name;
        carkit::UpgradeKind kind;
        int price;
    } upgrades[] = {{"Engine", carkit::UpgradeKind::Engine, GaragePrices::kEngineLevel},
                    {"Handling", carkit::UpgradeKind::Handling, GaragePrices::kHandlingLevel},
                    {"Brake", carkit::UpgradeKind::Brake, GaragePrices::kBrakeLevel},
                    {"Speed", carkit::UpgradeKind::Speed, GaragePrices::kSpeedLevel}};
    for (const Upgrade& u : upgrades) {
        ui::Button& button = UiBuild::Button(u.name, panel, u.name);
        auto& purchasable = button.gameObject().AddComponent<SK_UIPurchasable_ForUpgrades>();
        purchasable.kind = u.kind;
        purchasable.price = u.price;
        purchasable.levelText = &UiBuild::Label("Level", button.gameObject(), "");
        purchasable.priceText = &UiBuild::Label("Price Label", button.gameObject(), "");
    }
}

} // namespace

// Nothing here checks for an earlier build, so call it once per screen: a second call would add
// another handler and another set of controls. The returned reference is to a component on
// `garageScreen`, not an object the caller owns.
SK_ModHandler& BuildGaragePanels(engine::GameObject& garageScreen, std::function<void()> onBack) {
    engine::Engine& engine = engine::Engine::Get();
    // Must be paired with ResumeActivation at the end. An early return added in between would
    // leave activation suspended.
    engine.SuspendActivation();
    auto& garage = garageScreen.AddComponent<SK_ModHandler>();
    // Callbacks hold this handle rather than the reference, so they can tell when the handler is
    // gone and do nothing.
    engine::Ref<SK_ModHandler> handler(&garage);

    // Ties a panel's name to the two handler fields that receive its panel and its tab. The name
    // is also the tab's object name and caption, and selects the filler in the chain below.
    struct Panel {
        const char* name;
        engine::Ref<engine::GameObject> SK_ModHandler::*panel;
        engine::Ref<ui::Button> SK_ModHandler::*tab;
    } panels[] = {
        {"Paint", &SK_ModHandler::colorClass, &SK_ModHandler::bodyPaintButton},
        {"Wheels", &SK_ModHandler::wheelClass, &SK_ModHandler::rimButton},
        {"Customization", &SK_ModHandler::modificationClass, &SK_ModHandler::customizationButton},
        {"Upgrades", &SK_ModHandler::upgradesClass, &SK_ModHandler::upgradeButton},
        {"Decals", &SK_ModHandler::decalsClass, &SK_ModHandler::decalsButton},
        {"Neons", &SK_ModHandler::neonsClass, &SK_ModHandler::neonsButton},
        {"Spoilers", &SK_ModHandler::spoilerClass, &SK_ModHandler::spoilersButton},
        {"Sirens", &SK_ModHandler::sirenClass, &SK_ModHandler::sirensButton},
    };
    engine::GameObject& tabs = UiBuild::Node("Tabs", garageScreen);
    // Set only by the Customization branch, and connected to that tab after the loop, once the tab
    // exists.
    std::function<void()> showTuning;
    for (const Panel& p : panels) {
        engine::GameObject& panel = UiBuild::Node(p.name, garageScreen, false);
        garage.*p.panel = &panel;
        // Copied into a std::string so that the comparisons below match text rather than pointers.
        // A new table row needs its own branch here, or its tab would open an empty panel.
        const std::string name = p.name;
        if (name == "Paint") PaintPanel(panel);
        else if (name == "Wheels") WheelsPanel(panel);
        else if (name == "Customization") showTuning = CustomizationPanel(panel);
        else if (name == "Upgrades") UpgradesPanel(panel);
        else if (name == "Decals") DecalsPanel(panel);
        else if (name == "Neons")
            PartsPanel(panel, &VHX_Customizer::NeonManager, "neons",
                       {{"Neon None", 0}, {"Neon Blue", GaragePrices::kNeon}, {"Neon Pink", GaragePrices::kNeon}});
        else if (name == "Spoilers")
            PartsPanel(panel, &VHX_Customizer::SpoilerManager, "spoilers",
                       {{"Spoiler None", 0}, {"Spoiler Lip", GaragePrices::kSpoiler},
                        {"Spoiler Wing", GaragePrices::kWideSpoiler}});
        else if (name == "Sirens")
            PartsPanel(panel, &VHX_Customizer::SirenManager, "sirens", {{"Siren None", 0}, {"Siren Police", GaragePrices::kSiren}});

        ui::Button& tab = UiBuild::Button(p.name, tabs, p.name);
        garage.*p.tab = &tab;
        // The click hands the panel to ChooseClass first and then the tab itself to
        // CheckButtonColors.
        tab.onClick.AddListener([handler, panel = engine::Ref<engine::GameObject>(&panel),
                                 self = engine::Ref<ui::Button>(&tab)] {
            if (!handler) return;
            handler->ChooseClass(panel.Get());
            handler->CheckButtonColors(self.Get());
        });
    }
    // A second listener on the Customization tab, so each click on it refreshes the tuning
    // controls. The check matters because calling an empty std::function throws.
    if (showTuning) garage.customizationButton->onClick.AddListener(showTuning);

    ui::Toggle& autoRotate = UiBuild::Toggle("AutoRotate", garageScreen, "Turn the car");
    // Set silently, so building the garage does not call ToggleAutoRotation; only later changes
    // reach the handler.
    autoRotate.SetIsOnWithoutNotify(true);
    autoRotate.onValueChanged.AddListener([handler](bool on) {
        if (handler) handler->ToggleAutoRotation(on);
    });
    UiBuild::Button("Reset", garageScreen, "Reset", [handler] {
        if (handler) handler->ResetVehicle();
    });
    // Dents, pushed wheels and broken lamps put right, free, on the shown car.
    UiBuild::Button("Repair", garageScreen, "Repair", [] {
        // No car and a car without a damage part are treated alike: both leave `damage` null and
        // end in the warning.
        carkit::CarController* car = SK_ShownCar::Car();
        carkit::DamageReceiver* damage = car ? car->FindPart<carkit::DamageReceiver>() : nullptr;
        if (!damage) {
            engine::Log::Warning("The shown car has no damage part to repair.");
            return;
        }
        damage->RequestRepair();
    });
    // An empty `onBack` means the screen gets no Back button.
    if (onBack) UiBuild::Button("Back", garageScreen, "Back", std::move(onBack));
    engine.ResumeActivation();
    return garage;
}

} // namespace game
