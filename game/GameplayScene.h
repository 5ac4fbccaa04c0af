#pragma once

namespace engine {
class Scene;
}

namespace game {

// The gameplay scene "GameScene" (build index 2; name and index in game/GameScenes.h): a walled city block around an open plaza to
// drift in. Root objects:
//   Environment: Ground (a grid of 100 m tiles), Walls (the boundary, the plaza's street walls and the
//                buildings), Props (bollards and barriers on the layer drift crashes ignore)
//   Out Of Bounds: trigger volumes past the boundary and below the ground
//   Spawn Points: Spawn Point 0.. (0 is the offline and out-of-bounds spawn)
//   Gameplay Manager: the manager with its network view
//   HUD Canvas, Vehicle Canvas, Character Canvas (inactive)
//   Vehicle Camera (the main camera, with the listener), Character Camera, Character Follow Camera
//   VehicleSceneManager
class GameplayScene {
public:
    static constexpr int kSpawnPointCount = 6;
    static constexpr float kTileMetres = 100.0f;
    static constexpr int kTilesPerSide = 6;
    static constexpr float kPlazaHalfMetres = 110.0f;   // the open square, |x| and |z| below this
    static constexpr float kBoundaryHalfMetres = 260.0f; // the boundary walls' inner faces

    static void Build(engine::Scene& scene);
};

} // namespace game
