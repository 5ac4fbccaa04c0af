/*
 * Builds the main menu scene in code: a small stage with a floor, a car spot and an orbiting
 * camera, and a canvas holding one inactive node per screen. Builders store what they make in the
 * fields of a single menu manager, and buttons call back into that manager, mostly to open another
 * screen through one of those fields. Activation is suspended for the whole build, so the manager
 * starts only once its fields are filled. Register makes the scene, its leaderboard row and the
 * lobby's rows known to the engine, and has to run before the scene is loaded.
 */
#include "game/MainMenuScene.h"

#include "core/RewardedAdPanel.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_LeaderboardManager.h"
#include "core/SK_MainMenuCanvas.h"
#include "core/SK_MainMenuManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "core/SK_ShowroomCamera.h"
#include "core/SK_UIKeyEnter.h"
#include "core/SK_UIMobileDrag.h"
#include "core/SK_UI_StoreItemButton.h"
#include "game/CharacterMenu.h"
#include "game/GameScenes.h"
#include "game/FeedbackPanels.h"
#include "game/SoundAndFeedback.h"
#include "game/Layers.h"
#include "game/LobbyPanels.h"
#include "game/MenuGaragePanels.h"
#include "game/MenuOptionsPanel.h"
#include "game/UiBuild.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/AddressablesManager.h"
#include "shell/LeaderboardScreen.h"
#include "shell/SK_UI_LeaderboardItem.h"

#include <functional>
#include <string>

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// One shop entry. The name serves as both the button's node name and the first part of its
// caption.
struct CoinPack {
    const char* name;
    float price; // shown only: packs are granted without payment
    int amount;
};

// BuildStore makes one button per row, in this order, so a new pack needs only a new line here.
constexpr CoinPack kCoinPacks[] = {
    {"Pocket Money", 0.99f, 5000},
    {"Coin Bag", 4.99f, 25000},
    {"Coin Chest", 9.99f, 60000},
};

// The floor's top, the camera's start and its target are all laid out around this point, with the
// ground at y = 0.
constexpr Vector3 kShowroomSpot{0.0f, 0.0f, 0.0f};
// Used for both the camera's starting position and the orbit's distance, so the two agree.
constexpr float kCameraDistanceMetres = 8.0f;
constexpr float kCarMiddleMetres = 0.6f;

// A button handler of the menu; a handle, so a click after the menu is gone does nothing.
std::function<void()> MenuCall(SK_MainMenuManager& menu, std::function<void(SK_MainMenuManager&)> action) {
    // The action is moved into the closure and the menu is held by handle, so nothing here depends
    // on the caller's variables staying alive.
    return [target = engine::Ref<SK_MainMenuManager>(&menu), action = std::move(action)] {
        if (SK_MainMenuManager* live = target.Get()) action(*live);
    };
}

// A button that opens another screen.
void ScreenButton(const std::string& name, GameObject& parent, std::string caption, SK_MainMenuManager& menu,
                  engine::Ref<GameObject> SK_MainMenuManager::*screen) {
    // `screen` names a field of the manager, not an object, and is read at the click. A button can
    // therefore be built before its target: the Play button is made in BuildShowroom, while the
    // screen it opens is made later by BuildPlayScreens.
    UiBuild::Button(name, parent, std::move(caption),
                          MenuCall(menu, [screen](SK_MainMenuManager& m) { m.OpenMenu((m.*screen).Get()); }));
}

// The node name is fixed. The leaderboard looks its button up by that name, so renaming it here
// would leave that screen without one.
void BackButton(GameObject& screen, SK_MainMenuManager& menu, engine::Ref<GameObject> SK_MainMenuManager::*to) {
    ScreenButton("BackButton", screen, "Back", menu, to);
}

// Screens start inactive and are shown by the manager's OpenMenu, which is given the handle stored
// in `field`.
GameObject& Screen(const char* name, GameObject& canvas, engine::Ref<GameObject>& field) {
    GameObject& screen = UiBuild::Node(name, canvas, false);
    field = &screen;
    return screen;
}

// The first-run screen that asks for a name. The input goes into the manager because SetPlayerName
// is called without the text and has to read it from there.
void BuildWelcome(GameObject& canvas, SK_MainMenuManager& menu) {
    GameObject& welcome = Screen("WelcomeMenu", canvas, menu.welcomeMenu);
    UiBuild::Label("Title", welcome, "Welcome to Dunesprint! What shall we call you?", 36);
    GameObject& field = UiBuild::Node("NameField", welcome);
    field.AddComponent<ui::Image>();
    auto& input = field.AddComponent<ui::InputField>();
    // Taking the limit from the manager's constant keeps the field and the manager in step if the
    // limit changes.
    input.SetCharacterLimit(SK_MainMenuManager::kMaxPlayerNameUnits);
    menu.playerNameInputField = &input;
    UiBuild::Button("ConfirmButton", welcome, "Let's drive", MenuCall(menu, [](SK_MainMenuManager& m) { m.SetPlayerName(); }))
        .gameObject()
        .AddComponent<SK_UIKeyEnter>(); // enter confirms the name
}

// Each of the four stats has two bars, one for the plain value and one for its maximum. All run
// from 0 to 1, so values must be scaled to that range before they are shown.
void BuildStatBars(GameObject& showroom, SK_MainMenuManager& menu) {
    GameObject& stats = UiBuild::Node("Stats", showroom);
    // Capturing `stats` by reference is fine because the lambda is used only inside this function.
    auto bar = [&stats](const char* name) {
        ui::Slider& slider = UiBuild::Slider(name, stats, name, 0.0f, 1.0f, false);
        slider.SetInteractable(false); // a bar, not a control
        return engine::Ref<ui::Slider>(&slider);
    };
    menu.engine = bar("Engine");
    menu.handling = bar("Handling");
    menu.brake = bar("Brake");
    menu.speed = bar("Speed");
    menu.engineMax = bar("EngineMax");
    menu.handlingMax = bar("HandlingMax");
    menu.brakeMax = bar("BrakeMax");
    menu.speedMax = bar("SpeedMax");
}

// The home screen. Besides the car controls it links to the other screens, and it passes the
// manager the parts whose look depends on the shown car.
void BuildShowroom(GameObject& canvas, SK_MainMenuManager& menu) {
    GameObject& main = Screen("MainMenu", canvas, menu.mainMenu);
    UiBuild::Button("PreviousButton", main, "<", MenuCall(menu, [](SK_MainMenuManager& m) { m.SelectPrevious(); }));
    UiBuild::Button("NextButton", main, ">", MenuCall(menu, [](SK_MainMenuManager& m) { m.SelectNext(); }));
    menu.priceText = &UiBuild::Label("Price", main, "");
    // Buy, Select and Selected are three separate objects, so the manager can show the one that
    // fits the car's state by switching objects, without changing captions.
    menu.buyCarButton = &UiBuild::Button("BuyButton", main, "Buy", MenuCall(menu, [](SK_MainMenuManager& m) { m.BuyCar(); })).gameObject();
    menu.selectCarButton =
        &UiBuild::Button("SelectButton", main, "Select", MenuCall(menu, [](SK_MainMenuManager& m) { m.SelectCar(); })).gameObject();
    // This one has no click handler: it only tells the player that the car is already chosen.
    menu.selectedButton = &UiBuild::Button("SelectedButton", main, "Selected").gameObject();
    // The ad button is a child of the lock, so hiding the lock for an owned car hides the offer
    // with it.
    GameObject& locked = UiBuild::Node("LockedImage", main);
    menu.lockedImage = &locked;
    UiBuild::Button("WatchAdButton", locked, "Watch an ad to unlock", MenuCall(menu, [](SK_MainMenuManager& m) { m.WatchAd(); }));
    // The garage button lives inside this panel, so switching the panel off also closes the way
    // into the garage from here.
    GameObject& modCar = UiBuild::Node("ModCarPanel", main);
    menu.modCarPanel = &modCar;
    ScreenButton("GarageButton", modCar, "Garage", menu, &SK_MainMenuManager::carSelectMenu);
    BuildStatBars(main, menu);
    // Drags here turn the camera round the car.
    GameObject& drag = UiBuild::Node("DragArea", main);
    drag.AddComponent<ui::Image>();
    drag.AddComponent<SK_UIMobileDrag>();
    ScreenButton("PlayButton", main, "Play", menu, &SK_MainMenuManager::modeSelection_NEW);
    ScreenButton("ShopButton", main, "Shop", menu, &SK_MainMenuManager::storeMenu);
    ScreenButton("OptionsButton", main, "Options", menu, &SK_MainMenuManager::optionsMenu);
    ScreenButton("LeaderboardButton", main, "Leaderboard", menu, &SK_MainMenuManager::leaderboardMenu);
    ScreenButton("CreditsButton", main, "Credits", menu, &SK_MainMenuManager::creditsMenu);
    UiBuild::Button("QuitButton", main, "Quit", MenuCall(menu, [](SK_MainMenuManager& m) { m.Quit(); }));
}

// Offline play goes from mode to game type to level, and each Back button returns one step. Online
// play leaves this chain for the lobby's own panels.
void BuildPlayScreens(GameObject& canvas, SK_MainMenuManager& menu) {
    GameObject& mode = Screen("PlayModeMenu", canvas, menu.modeSelection_NEW);
    // The mode is set before the next screen opens, so whatever runs on opening already sees the
    // new choice.
    UiBuild::Button("OfflineButton", mode, "Offline", MenuCall(menu, [](SK_MainMenuManager& m) {
                              m.SelectMode(false);
                              m.OpenMenu(m.selectionMenu.Get());
                          }));
    UiBuild::Button("OnlineButton", mode, "Online", MenuCall(menu, [](SK_MainMenuManager& m) {
                              m.SelectMode(true);
                              // The online screen is reset while still hidden. Otherwise a second
                              // visit would come up on whichever lobby panel was last left open.
                              if (GameObject* online = m.onlineMenu.Get()) LobbyPanels::ShowPlayMode(*online);
                              m.OpenMPMenu();
                          }));
    BackButton(mode, menu, &SK_MainMenuManager::mainMenu);

    GameObject& gameType = Screen("GameTypeMenu", canvas, menu.selectionMenu);
    // Free ride is game type 0, the only type this screen offers.
    UiBuild::Button("FreeRideButton", gameType, "Free ride", MenuCall(menu, [](SK_MainMenuManager& m) {
                              m.SelectGameType(0);
                              m.OpenMenu(m.sceneSelectMenu.Get());
                          }));
    BackButton(gameType, menu, &SK_MainMenuManager::modeSelection_NEW);

    GameObject& scenes = Screen("SceneSelectMenu", canvas, menu.sceneSelectMenu);
    GameObject& levels = UiBuild::Node("Levels", scenes);
    // The last offline step. The lobby's level button passes the same index to SelectScene, so
    // both routes lead to the same scene.
    UiBuild::Button(MainMenuScene::kDesertPlaza, levels, MainMenuScene::kDesertPlaza,
                          MenuCall(menu, [](SK_MainMenuManager& m) { m.SelectScene(GameplaySceneIndex); }));
    BackButton(scenes, menu, &SK_MainMenuManager::selectionMenu);

    // Must stay below the mode and game-type screens: the lobby builder copies both of those
    // fields while it runs, and would otherwise get empty ones.
    LobbyPanels::Build(Screen("OnlineMenu", canvas, menu.onlineMenu), menu);

    GameObject& loading = Screen("LoadingMenu", canvas, menu.loadingMenu);
    ui::Slider& bar = UiBuild::Slider("LoadingBar", loading, "Loading", 0.0f, 1.0f, false);
    // The bar shows progress from 0 to 1 and must not react to the player's touch.
    bar.SetInteractable(false);
    menu.loadingBar = &bar;
}

// Offers coins in two ways: the ad panel, which handles its own click, and the packs, which go
// through a confirmation step owned by the manager.
void BuildStore(GameObject& canvas, SK_MainMenuManager& menu) {
    GameObject& store = Screen("StoreMenu", canvas, menu.storeMenu);
    GameObject& adPanel = UiBuild::Node("RewardedAdPanel", store);
    auto& rewarded = adPanel.AddComponent<Orvanta::RewardedAdPanel>();
    UiBuild::Button("WatchAdButton", adPanel, "Watch an ad: +1000 coins",
                          [panel = engine::Ref<Orvanta::RewardedAdPanel>(&rewarded)] {
                              if (Orvanta::RewardedAdPanel* live = panel.Get()) live->WatchAd();
                          });
    GameObject& packs = UiBuild::Node("Packs", store);
    for (const CoinPack& pack : kCoinPacks) {
        // The caption shows the name and amount, for example "Coin Bag: 25000 coins". The price is
        // kept on the item only.
        auto& button = UiBuild::Button(pack.name, packs, std::string(pack.name) + ": " + std::to_string(pack.amount) + " coins");
        auto& item = button.gameObject().AddComponent<SK_UI_StoreItemButton>();
        item.price = pack.price;
        item.amount = pack.amount;
        // The listener is added afterwards because it needs the item component, which can be
        // created only once the button's object exists.
        button.onClick.AddListener([item = engine::Ref<SK_UI_StoreItemButton>(&item)] {
            if (SK_UI_StoreItemButton* live = item.Get()) live->OnClick();
        });
    }
    GameObject& confirmation = UiBuild::Node("PurchaseConfirmation", store, false);
    menu.purchaseConfirmationMenu = &confirmation;
    menu.storeItemPriceText = &UiBuild::Label("Price", confirmation, "");
    // Hidden separately from the confirmation around it, so showing the confirmation alone
    // displays the price text without the buttons. Both nodes must be active before the player can
    // confirm.
    GameObject& buttons = UiBuild::Node("Buttons", confirmation, false);
    menu.storeConfirmationButtons = &buttons;
    UiBuild::Button("ConfirmButton", buttons, "Get the coins",
                          MenuCall(menu, [](SK_MainMenuManager& m) { m.ConfirmPurchaseStoreItem(); }));
    // Cancelling goes through the manager instead of just hiding the node, so the manager can drop
    // the purchase it was holding.
    UiBuild::Button("CancelButton", buttons, "Cancel", MenuCall(menu, [](SK_MainMenuManager& m) { m.CancelPurchaseStoreItem(); }));
    BackButton(store, menu, &SK_MainMenuManager::mainMenu);
}

void BuildOtherScreens(GameObject& canvas, SK_MainMenuManager& menu) {
    GameObject& garage = Screen("GarageMenu", canvas, menu.carSelectMenu);
    // The garage builds its own way out, so it is given the return action as a callback instead of
    // a BackButton.
    BuildGaragePanels(garage, MenuCall(menu, [](SK_MainMenuManager& m) { m.OpenMenu(m.mainMenu.Get()); }));

    GameObject& options = Screen("OptionsMenu", canvas, menu.optionsMenu);
    BuildOptionsPanel(UiBuild::Node("Panel", options));
    AddFeedbackButtons(options);
    // Kept as scene controls: coins and a fresh start for trying the game out.
    GameObject& debug = UiBuild::Node("Debug", options);
    UiBuild::Button("AddMoneyButton", debug, "+10000 coins", MenuCall(menu, [](SK_MainMenuManager& m) { m.AddMoney(); }));
    UiBuild::Button("DeletePrefsButton", debug, "Erase progress",
                          MenuCall(menu, [](SK_MainMenuManager& m) { m.DeletePlayerPrefs(); }));
    BackButton(options, menu, &SK_MainMenuManager::mainMenu);

    GameObject& leaderboard = Screen("LeaderboardMenu", canvas, menu.leaderboardMenu);
    // The manager has two fields for this screen: one used for navigation and one for the board.
    // Both point at the same object.
    menu.leaderboard = &leaderboard;
    GameObject& list = UiBuild::Node("List", leaderboard);
    GameObject& content = UiBuild::Node("Content", list);
    auto& scroll = list.AddComponent<ui::ScrollRect>();
    // The scroll view moves this child node, not the list, so rows belong under Content.
    scroll.SetContent(&content.transform());
    BackButton(leaderboard, menu, &SK_MainMenuManager::mainMenu);
    auto& board = leaderboard.AddComponent<Orvanta::LeaderboardScreen>();
    // This is a template name, not an object. It works only because Register has tied the same
    // constant to BuildLeaderboardRow.
    board.leaderboardPrefab = MainMenuScene::kLeaderboardRowTemplate;
    board.leaderboardScroll = &scroll;
    // The search has to follow the BackButton call above. If nothing is found, the board's
    // `backButton` stays unset.
    if (engine::Transform* back = leaderboard.transform().Find("BackButton"))
        board.backButton = back->gameObject().GetComponent<ui::Button>();

    GameObject& credits = Screen("CreditsMenu", canvas, menu.creditsMenu);
    UiBuild::Label("Text", credits, "Dunesprint: drift the desert city.");
    BackButton(credits, menu, &SK_MainMenuManager::mainMenu);
}

// Creates the canvas and then every screen under it. The top bar is the exception to the hidden
// screens: it starts active, so coins and name are not tied to one screen.
void BuildCanvas(SK_MainMenuManager& menu) {
    GameObject& canvas = GameObject::Create(std::string(MainMenuScene::kCanvas));
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>();
    canvas.AddComponent<SK_MainMenuCanvas>();
    GameObject& top = UiBuild::Node("TopBar", canvas);
    menu.currencyText = &UiBuild::Label("Coins", top, "0");
    menu.playerNameText = &UiBuild::Label("PlayerName", top, "");
    BuildWelcome(canvas, menu);
    BuildShowroom(canvas, menu);
    BuildOtherScreens(canvas, menu);
    BuildPlayScreens(canvas, menu);
    BuildStore(canvas, menu);
}

// The floor the shown car stands on, the spot and the camera that looks at it.
void BuildShowroomStage(SK_MainMenuManager& menu) {
    // The layers are set up here as well, because the menu can be the first scene to need them.
    const Layers::Indices layers = Layers::SetUp();
    GameObject& stage = GameObject::Create("Showroom");
    auto& floor = GameObject::Create("Floor", &stage.transform());
    // The box is 1 m high, so a centre at -0.5 puts its top at 0, exactly the height of the car's
    // spot.
    floor.transform().SetPosition({0.0f, -0.5f, 0.0f});
    // A negative index means the layer could not be claimed; the floor then keeps its default
    // layer.
    if (layers.ground >= 0) floor.SetLayer(layers.ground);
    floor.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{30.0f, 1.0f, 30.0f}).SetMaterial("concrete");
    GameObject& spot = GameObject::Create("SpawnPoint", &stage.transform());
    spot.transform().SetPosition(kShowroomSpot);
    menu.spawnPoint = &spot;
    // What the camera looks at: the middle of a car standing on the spot.
    GameObject& focus = GameObject::Create("CameraTarget", &stage.transform());
    // With the spot at the origin the target is (0, 0.6, 0), so the camera aims at the car's body
    // and not at the ground under its wheels.
    focus.transform().SetPosition(kShowroomSpot + Vector3{0.0f, kCarMiddleMetres, 0.0f});

    GameObject& camera = GameObject::Create("Main Camera");
    camera.SetTag(render::Camera::kMainCameraTag);
    camera.AddComponent<render::Camera>();
    camera.AddComponent<audio::AudioListener>();
    // The start pose is (0, 2, -8), tilted 12 degrees down.
    camera.transform().SetPositionAndRotation(kShowroomSpot + Vector3{0.0f, 2.0f, -kCameraDistanceMetres},
                                              engine::Quaternion::Euler(12.0f, 0.0f, 0.0f));
    camera.AddComponent<render::CameraRenderData>();
    GameObject::Create("Post Processing", &camera.transform()).AddComponent<render::PostProcessVolume>();
    camera.AddComponent<SK_QualitySettingsApplier>();
    auto& orbit = camera.AddComponent<SK_ShowroomCamera>();
    // The orbit follows the raised focus point, not the spawn point. It gets the same distance and
    // tilt as the start pose, so change them together or the view will not match the pose set
    // above.
    orbit.target = &focus.transform();
    orbit.distance = kCameraDistanceMetres;
    orbit.orbitY = 12.0f;
    carkit::VehicleSceneManager& vehicles = GameObject::Create("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
    // Comes last because it needs the finished camera object.
    vehicles.SetMainCamera(&camera);
}

// Fills the root of one leaderboard row; the texts stay empty until an entry is assigned.
void BuildLeaderboardRow(GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto& row = root.AddComponent<SK_UI_LeaderboardItem>();
    row.placeText = &UiBuild::Label("Place", root, "");
    row.nameText = &UiBuild::Label("Name", root, "");
    row.pointsText = &UiBuild::Label("Points", root, "");
    GameObject& you = UiBuild::Label("You", root, "You").gameObject();
    // The label is made active, so the marker is switched off here. A row must turn it on to point
    // out the player's own entry.
    you.SetActive(false);
    row.youIndication = &you;
}

} // namespace

// The scene argument is not used, since objects are made through GameObject::Create. Nothing
// between suspending and resuming may return early, or activation would stay suspended.
void MainMenuScene::Build(engine::Scene& /*scene*/) {
    auto& engine = engine::Engine::Get();
    // Every reference is in place before the manager's creation hook builds the showroom.
    engine.SuspendActivation();
    core::BuildMessageBanner(); // removes itself when an earlier scene's banner is running
    SoundAndFeedback::BuildSoundtrack();
    GameObject& managerObject = GameObject::Create("Main Menu Manager");
    // The manager is created first because the builders below need it to store their references.
    // Its creation hook waits until activation resumes.
    auto& menu = managerObject.AddComponent<SK_MainMenuManager>();
    managerObject.AddComponent<SK_LeaderboardManager>();
    BuildShowroomStage(menu);
    BuildCanvas(menu);
    // Still inside the suspended stretch, like the stage and canvas, so whatever it adds to the
    // menu is in place when the manager starts.
    CharacterMenu::Build(menu);
    // From here the manager's hook runs and can use the spawn point, texts and screens. New wiring
    // belongs above this line.
    engine.ResumeActivation();
}

void MainMenuScene::Register(engine::Engine& engine) {
    // The scene is registered with both an index and a name, and the name is the address other
    // code loads the menu by.
    engine.RegisterScene(MainMenuIndex, std::string(Orvanta::AddressablesManager::MAIN_MENU_SCENE_ADDRESS), Build);
    engine.RegisterTemplate(kLeaderboardRowTemplate, BuildLeaderboardRow);
    // The online screen's row templates are registered along with the menu, so they exist before
    // the lobby can list a room or a player.
    LobbyPanels::RegisterTemplates(engine);
}

} // namespace game
