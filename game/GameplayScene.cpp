/*
 * Assembles the driving scene in code: a walled city block of box colliders, spawn points,
 * cameras, canvases and the manager that runs play. Build goes from the ground up, because later
 * steps take what earlier ones made: the navigation needs the finished environment, the
 * pedestrians need the camera, and the manager is handed the spawn points, canvases and cameras at
 * the end. The driving camera and canvas start active and their on-foot counterparts inactive, so
 * the scene opens in the car. Distances are in metres, with the plaza centred on the origin and
 * the ground's surface at height 0.
 */
#include "game/GameplayScene.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_HudBuilder.h"
#include "online/OnlineContent.h"
#include "online/OnlineSpawn.h"
#include "platform/character/ThirdPersonController.h"
#include "core/SK_QualitySettingsApplier.h"
#include "core/SK_UICanvasManager.h"
#include "game/Layers.h"
#include "game/MenuOptionsPanel.h"
#include "game/Pedestrians.h"
#include "game/SoundAndFeedback.h"
#include "core/SK_CheckOutOfBounds.h"
#include "platform/audio/AudioListener.h"
#include "platform/carkit/VehicleCamera.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/OverlayAndSignIn.h"

#include <string>

namespace game {
namespace {

using engine::Vector3;

constexpr int kManagerViewId = 1; // the scene's own view; cars get theirs from the service

// One row of the layout tables below. `center` is the middle of the box, so a block that stands on
// the ground has a centre height of half its size.
struct Block {
    const char* name;
    Vector3 center; // m, world
    Vector3 size;   // m
};

engine::GameObject& Group(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
}

// `center` is a world position, and the collider sits at the object's origin, so the object's
// position is the middle of the box. A negative layer leaves the object on the layer it was
// created with. The box gets a collider and no mesh.
physics::BoxCollider& Box(const std::string& name, engine::GameObject& parent, Vector3 center, Vector3 size, int layer,
                          const char* material) {
    auto& object = engine::GameObject::Create(name, &parent.transform());
    object.transform().SetPosition(center);
    if (layer >= 0) object.SetLayer(layer);
    auto& box = object.AddComponent<physics::BoxCollider>(Vector3::zero(), size);
    box.SetMaterial(material);
    return box;
}

// Tiles rather than one huge box: a ray test on a box loses precision with its size, which a resting
// suspension would feel. Neighbours overlap by 20 cm, so a wheel ray down a seam meets a top face
// well inside a tile rather than the rounded edge two tiles share (which reads low, or is missed).
constexpr float kTileOverlapMetres = 0.2f;

void BuildGround(engine::GameObject& environment, int layer) {
    auto& ground = Group("Ground", &environment);
    // Half the side of the whole square, which centres the tiles on the origin.
    const float half = GameplayScene::kTileMetres * GameplayScene::kTilesPerSide / 2.0f;
    for (int i = 0; i < GameplayScene::kTilesPerSide; ++i) {
        for (int j = 0; j < GameplayScene::kTilesPerSide; ++j) {
            // The 0.5 moves from a tile's edge to its middle: four tiles of 100 m would have half
            // = 200 and centres at -150, -50, 50 and 150.
            const float x = -half + GameplayScene::kTileMetres * (static_cast<float>(i) + 0.5f);
            const float z = -half + GameplayScene::kTileMetres * (static_cast<float>(j) + 0.5f);
            // A 1 m thick tile centred at -0.5 has its top at height 0, where the walls and spawn
            // points stand. The added 0.2 m reaches 0.1 m past each edge, so two neighbours share
            // 0.2 m.
            Box("Tile " + std::to_string(i) + "," + std::to_string(j), ground, {x, -0.5f, z},
                {GameplayScene::kTileMetres + kTileOverlapMetres, 1.0f, GameplayScene::kTileMetres + kTileOverlapMetres},
                layer, "asphalt");
        }
    }
}

void BuildWalls(engine::GameObject& environment, int layer) {
    auto& walls = Group("Walls", &environment);
    // Adding half the thickness puts the inner face exactly at kBoundaryHalfMetres. The length 2 *
    // b + 2 runs to the outer faces of the neighbouring walls, so the corners are closed.
    const float b = GameplayScene::kBoundaryHalfMetres + 1.0f; // centre of a 2 m thick wall
    // Half the thickness again, so the plaza keeps its full half width inside the walls.
    const float p = GameplayScene::kPlazaHalfMetres + 0.3f;    // centre of a 0.6 m street wall
    // The openings follow from centre and length: a street wall at 67.5 with length 85 covers 25
    // to 110, and its mirror image leaves a 50 m gap between them. The shops and flats cover 20 to
    // 110 and the towers 145 to 245, which leaves streets 40 m and 35 m wide. Moving one block
    // changes the street beside it.
    const Block blocks[] = {
        // The boundary.
        {"Boundary North", {0, 3, b}, {2 * b + 2, 6, 2}},
        {"Boundary South", {0, 3, -b}, {2 * b + 2, 6, 2}},
        {"Boundary East", {b, 3, 0}, {2, 6, 2 * b + 2}},
        {"Boundary West", {-b, 3, 0}, {2, 6, 2 * b + 2}},
        // Street walls round the plaza, open where the cross streets meet it.
        {"Plaza North West", {-67.5f, 0.6f, p}, {85, 1.2f, 0.6f}},
        {"Plaza North East", {67.5f, 0.6f, p}, {85, 1.2f, 0.6f}},
        {"Plaza South West", {-67.5f, 0.6f, -p}, {85, 1.2f, 0.6f}},
        {"Plaza South East", {67.5f, 0.6f, -p}, {85, 1.2f, 0.6f}},
        {"Plaza East North", {p, 0.6f, 67.5f}, {0.6f, 1.2f, 85}},
        {"Plaza East South", {p, 0.6f, -67.5f}, {0.6f, 1.2f, 85}},
        {"Plaza West North", {-p, 0.6f, 67.5f}, {0.6f, 1.2f, 85}},
        {"Plaza West South", {-p, 0.6f, -67.5f}, {0.6f, 1.2f, 85}},
        // The buildings of the block, with streets between them.
        {"Tower North East", {195, 12, 195}, {100, 24, 100}},
        {"Tower North West", {-195, 12, 195}, {100, 24, 100}},
        {"Tower South East", {195, 12, -195}, {100, 24, 100}},
        {"Tower South West", {-195, 12, -195}, {100, 24, 100}},
        {"Shops East North", {195, 8, 65}, {100, 16, 90}},
        {"Shops East South", {195, 8, -65}, {100, 16, 90}},
        {"Shops West North", {-195, 8, 65}, {100, 16, 90}},
        {"Shops West South", {-195, 8, -65}, {100, 16, 90}},
        {"Flats North East", {65, 9, 195}, {90, 18, 100}},
        {"Flats North West", {-65, 9, 195}, {90, 18, 100}},
        {"Flats South East", {65, 9, -195}, {90, 18, 100}},
        {"Flats South West", {-65, 9, -195}, {90, 18, 100}},
    };
    for (const Block& block : blocks) Box(block.name, walls, block.center, block.size, layer, "concrete");
}

// Light obstacles a drift may brush: the settings' ignored layers keep them from ending a drift.
void BuildProps(engine::GameObject& environment, int layer) {
    auto& props = Group("Props", &environment);
    int bollard = 0;
    // Each pass places a pair with x and z swapped, so the two loops give eight bollards, two on
    // each side of the plaza. They stand 2 m inside its edge and 20 m from the middle of the side,
    // within the 50 m street openings.
    for (float z : {GameplayScene::kPlazaHalfMetres - 2.0f, -GameplayScene::kPlazaHalfMetres + 2.0f}) {
        for (float x : {-20.0f, 20.0f}) {
            Box("Bollard " + std::to_string(bollard++), props, {x, 0.5f, z}, {0.3f, 1.0f, 0.3f}, layer, "steel");
            Box("Bollard " + std::to_string(bollard++), props, {z, 0.5f, x}, {0.3f, 1.0f, 0.3f}, layer, "steel");
        }
    }
    const Block blocks[] = {
        {"Barrier Ring East", {127, 0.4f, 60}, {0.6f, 0.8f, 2}},
        {"Barrier Ring West", {-127, 0.4f, -40}, {0.6f, 0.8f, 2}},
        {"Barrier Ring South", {60, 0.4f, -127}, {2, 0.8f, 0.6f}},
        {"Crate North East", {95, 0.5f, 95}, {1, 1, 1}},
        {"Crate North West", {-95, 0.5f, 95}, {1, 1, 1}},
        {"Crate South East", {95, 0.5f, -95}, {1, 1, 1}},
        {"Crate South West", {-95, 0.5f, -95}, {1, 1, 1}},
    };
    for (const Block& block : blocks) Box(block.name, props, block.center, block.size, layer, "wood");
}

// Past the boundary on every side and below the ground: a car that gets there is put back.
void BuildOutOfBounds() {
    auto& volumes = Group("Out Of Bounds");
    const int layer = physics::Layers::NameToLayer("Ignore Raycast");
    // The volumes are 50 m deep, so they begin 25 m before this centre line, 5 m beyond the
    // boundary's inner face and 3 m behind its outer one. A car that touches the wall is not yet
    // in them.
    const float far = GameplayScene::kBoundaryHalfMetres + 30.0f;
    // Half of this is 30 m more than `far`, while a volume reaches only 25 m past it, so the four
    // sides overlap at the corners and leave no way out between them.
    const float wide = 2.0f * far + 60.0f;
    const Block blocks[] = {
        {"Beyond North", {0, 10, far}, {wide, 40, 50}},
        {"Beyond South", {0, 10, -far}, {wide, 40, 50}},
        {"Beyond East", {far, 10, 0}, {50, 40, wide}},
        {"Beyond West", {-far, 10, 0}, {50, 40, wide}},
        {"Below Ground", {0, -30, 0}, {wide, 20, wide}},
    };
    for (const Block& block : blocks) {
        auto& box = Box(block.name, volumes, block.center, block.size, layer, "");
        // As a trigger the volume reports what enters it and does not stop the car like a wall.
        box.SetIsTrigger(true);
        box.gameObject().AddComponent<SK_CheckOutOfBounds>();
    }
}

// The points are returned as weak references in the order they are made, and the manager receives
// them in that order.
std::vector<engine::Ref<engine::Transform>> BuildSpawnPoints() {
    auto& group = Group("Spawn Points");
    std::vector<engine::Ref<engine::Transform>> points;
    // In a row across the south of the plaza, facing north; the first in the middle.
    const float offsets[GameplayScene::kSpawnPointCount] = {0, -8, 8, -16, 16, -24};
    // A higher kSpawnPointCount needs more offsets above: entries left out of the array are 0,
    // which would put those points on top of the first. The present row runs from -24 to 16 in
    // steps of 8 m.
    for (int i = 0; i < GameplayScene::kSpawnPointCount; ++i) {
        auto& point = Group("Spawn Point " + std::to_string(i), &group);
        point.transform().SetPositionAndRotation({offsets[i], 0.0f, -80.0f}, engine::Quaternion::identity());
        points.emplace_back(&point.transform());
    }
    return points;
}

// Holds what both cameras share. The main camera tag, the listener and the post-processing go on
// the driving camera alone, in Build.
engine::GameObject& Camera(const std::string& name, bool active) {
    auto& object = Group(name);
    object.AddComponent<render::Camera>();
    Orvanta::AddUpscalerSwitch(object);
    object.SetActive(active);
    return object;
}

engine::GameObject& ScreenCanvas(const std::string& name, bool active) {
    auto& canvas = Group(name);
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>();
    canvas.SetActive(active);
    return canvas;
}

// Online, the leaderboard button shows and hides the room's score list.
engine::GameObject& LeaderboardButton(engine::GameObject& hudCanvas) {
    engine::Transform* panel = hudCanvas.transform().Find("GamePlayPanel");
    auto& button = engine::GameObject::Create("LeaderboardButton", panel ? panel : &hudCanvas.transform());
    button.AddComponent<ui::RectTransform>();
    button.AddComponent<ui::Image>();
    auto& label = engine::GameObject::Create("Text", &button.transform());
    label.AddComponent<ui::RectTransform>();
    // The label lies over the button, so it is kept out of raycasts and the click reaches the
    // button.
    label.AddComponent<ui::Text>("Leaderboard").SetRaycastTarget(false);
    auto& hud = *hudCanvas.GetComponent<SK_UICanvasManager>();
    // Looks up the HUD and its panel on each click and does nothing if either is gone. The panel's
    // own active flag is flipped, whatever the state of its parents.
    button.AddComponent<ui::Button>().onClick.AddListener([target = engine::Ref<SK_UICanvasManager>(&hud)] {
        if (SK_UICanvasManager* live = target.Get(); live && live->multiplayerPanel)
            live->multiplayerPanel->SetActive(!live->multiplayerPanel->activeSelf());
    });
    return button;
}

} // namespace

void GameplayScene::Build(engine::Scene& /*scene*/) {
    // Comes first because the boxes below take their layer numbers from it.
    const Layers::Indices layers = Layers::SetUp();

    auto& environment = Group("Environment");
    BuildGround(environment, layers.ground);
    BuildWalls(environment, layers.walls);
    BuildProps(environment, layers.props);
    BuildOutOfBounds();
    // The environment is passed on with its ground, walls and props in place. The out-of-bounds
    // volumes hang under a group of their own, outside it. A failure is logged and the scene is
    // still built.
    if (auto streets = Pedestrians::BuildNavigation(environment, kBoundaryHalfMetres); !streets)
        engine::Log::Error("The streets have no navigation mesh: " + streets.error());
    std::vector<engine::Ref<engine::Transform>> spawnPoints = BuildSpawnPoints();

    auto& vehicleCamera = Camera("Vehicle Camera", true);
    vehicleCamera.SetTag(render::Camera::kMainCameraTag);
    vehicleCamera.AddComponent<audio::AudioListener>();
    // Starts 8 m behind the first spawn point, at (0, 0, -80), and 3 m up.
    vehicleCamera.transform().SetPositionAndRotation({0.0f, 3.0f, -88.0f}, engine::Quaternion::Euler(12.0f, 0.0f, 0.0f));
    vehicleCamera.AddComponent<render::CameraRenderData>();
    vehicleCamera.AddComponent<carkit::VehicleCamera>();
    Group("Post Processing", &vehicleCamera).AddComponent<render::PostProcessVolume>();
    vehicleCamera.AddComponent<SK_QualitySettingsApplier>();
    // Follows both the navigation and the camera, since it takes the camera's transform.
    Pedestrians::Build(vehicleCamera.transform()); // around the player's view of the street
    auto& characterCamera = Camera("Character Camera", false);
    auto& characterFollowCamera = Group("Character Follow Camera");
    characterFollowCamera.AddComponent<character::FollowCamera>();
    characterFollowCamera.SetActive(false);

    engine::GameObject& hud = core::BuildGameplayHud(nullptr);
    // A HUD without this path simply gets no options panel.
    if (engine::Transform* options = hud.transform().Find("OptionsPanel/Options"))
        BuildOptionsPanel(options->gameObject());
    engine::GameObject& leaderboardButton = LeaderboardButton(hud);
    online::OnlineContent::BuildRoomPresentation(hud);
    auto& vehicleCanvas = ScreenCanvas("Vehicle Canvas", true);
    auto& characterCanvas = ScreenCanvas("Character Canvas", false);
    core::BuildMessageBanner(); // removes itself when an earlier scene's banner is running
    SoundAndFeedback::BuildGameplay(vehicleCamera, vehicleCanvas);

    auto& managerObject = Group("Gameplay Manager");
    auto& view = managerObject.AddComponent<net::NetworkView>();
    // The id is fixed, so each machine that builds this scene gives the manager's view the same
    // one. If it is taken, the error is logged and the build goes on.
    if (!view.SetViewId(kManagerViewId)) engine::Log::Error("The gameplay manager's network view id is taken");
    auto& manager = managerObject.AddComponent<SK_GameplayManager>();
    // Also called when the game content is registered, and again each time this scene is built, so
    // Install has to bear repeated calls.
    online::OnlineSpawn::Install();
    // Needs both the view and the manager, so it follows the creation of the two.
    online::OnlineSpawn::RegisterRemoteCalls(view, manager);
    // The manager's fields are filled from here on, after AddComponent has returned, so the
    // manager cannot count on them while it is being added. The local list is moved from and not
    // used again.
    manager.spawnPoints = std::move(spawnPoints);
    manager.isNight = false;
    manager._vehicleCanvas = &vehicleCanvas;
    manager._characterCanvas = &characterCanvas;
    manager._leaderboardButton = &leaderboardButton;
    manager._vehicleCamera = &vehicleCamera;
    manager._characterCamera = &characterCamera;
    manager._characterFollowCamera = &characterFollowCamera;

    auto& vehicles = Group("VehicleSceneManager").AddComponent<carkit::VehicleSceneManager>();
    // Handed the same camera as the gameplay manager, so both work with one driving view.
    vehicles.SetMainCamera(&vehicleCamera);
}

} // namespace game
