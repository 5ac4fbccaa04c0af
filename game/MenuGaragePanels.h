#pragma once
#include <functional>

namespace engine {
class GameObject;
}
class SK_ModHandler;

namespace game {

// Coins asked in the garage. The first upgrade level and the cheaper items are within reach of a new
// profile's 10,000 coins; the dearest ones take a few races.
struct GaragePrices {
    static constexpr int kPaint = 500;
    static constexpr int kSportWheels = 1500;
    static constexpr int kMeshWheels = 2500;
    static constexpr int kSpoiler = 2000;
    static constexpr int kWideSpoiler = 3000;
    static constexpr int kSiren = 3000;
    static constexpr int kDecal = 1000;
    static constexpr int kNeon = 2000;
    static constexpr int kEngineLevel = 1500; // per upgrade level
    static constexpr int kHandlingLevel = 1000;
    static constexpr int kBrakeLevel = 800;
    static constexpr int kSpeedLevel = 2000;
};

// Fills the main menu's garage screen with the garage (SK_ModHandler, put on the screen itself): the
// tab buttons, the eight panels and their coin-priced items, acting on the shown car. Object paths
// below the screen:
//   Tabs/Paint, Tabs/Wheels, Tabs/Customization, Tabs/Upgrades, Tabs/Decals, Tabs/Neons,
//     Tabs/Spoilers, Tabs/Sirens                     (buttons opening the panels of the same names)
//   Paint/Paint White (stock, free), Paint/Paint Red, Paint/Paint Blue, Paint/Paint Black,
//     Paint/Paint Yellow, Paint/Paint Green, Paint/Paint Orange
//   Wheels/Wheel Stock (free), Wheels/Wheel Sport, Wheels/Wheel Mesh
//   Customization/FrontCamber, RearCamber, FrontSuspension, RearSuspension (sliders),
//     Customization/ABS, ESP, TCS (toggles)
//   Upgrades/Engine, Upgrades/Handling, Upgrades/Brake, Upgrades/Speed, each with Level and Price Label
//   Decals/Decal None, Decals/Decal Flames, Decals/Decal Stripes
//   Neons/Neon None, Neons/Neon Blue, Neons/Neon Pink
//   Spoilers/Spoiler None, Spoilers/Spoiler Lip, Spoilers/Spoiler Wing
//   Sirens/Siren None, Sirens/Siren Police
//   AutoRotate (toggle), Reset (button), Back (button, only when `onBack` is given)
// A priced item carries "Price Label" and "Locked"; its first click buys it, later clicks apply it.
// Hooks of the new objects run once the whole garage exists.
SK_ModHandler& BuildGaragePanels(engine::GameObject& garageScreen, std::function<void()> onBack = {});

} // namespace game
