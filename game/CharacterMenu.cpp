/*
 * Adds a character preview and its menu screen to a main menu that already stands. Build finds the
 * canvas and the showroom through the menu's own references, places the preview spot and camera
 * target, fills the selection manager, and then wires the screen's buttons. The button handlers
 * hold weak references and look their target up on each click, so a click after the menu or screen
 * has gone does nothing.
 */
#include "game/CharacterMenu.h"

#include "core/SK_MainMenuManager.h"
#include "core/SK_ShowroomCamera.h"
#include "game/UiBuild.h"
#include "online/CharacterScreen.h"
#include "online/CharacterSelectionManager.h"
#include "online/OnlineSpawn.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"

#include <functional>
#include <string>

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// Beside the showroom car, clear of its doors.
constexpr Vector3 kCharacterSpot{3.0f, 0.0f, 0.0f};
// Height of the camera's aim above the spot, which puts the target at (3, 1, 0).
constexpr float kCharacterMiddleMetres = 1.0f;

// Binds a button to a CharacterScreen method without keeping a raw pointer to the screen.
std::function<void()> ScreenCall(Orvanta::CharacterScreen& screen, void (Orvanta::CharacterScreen::*action)()) {
    return [target = engine::Ref<Orvanta::CharacterScreen>(&screen), action] {
        if (Orvanta::CharacterScreen* live = target.Get()) (live->*action)();
    };
}

} // namespace

void CharacterMenu::Build(SK_MainMenuManager& menu) {
    engine::Transform* canvas = menu.mainMenu ? menu.mainMenu->transform().parent() : nullptr;
    engine::Transform* stage = menu.spawnPoint ? menu.spawnPoint->transform().parent() : nullptr;
    SK_ShowroomCamera* camera = engine::Engine::FindFirst<SK_ShowroomCamera>();
    engine::Transform* carTarget = stage ? stage->Find("CameraTarget") : nullptr;
    // The check comes before anything is created, so a failed build leaves no half-made screen. A
    // missing CameraTarget does not stop it: the screen is then given a null vehicle target.
    if (!canvas || !stage || !camera) {
        engine::Log::Error("The character screen needs the menu canvas, the showroom and its camera");
        return;
    }
    GameObject& spot = GameObject::Create(kSpawnPoint, stage);
    spot.transform().SetPosition(kCharacterSpot);
    GameObject& focus = GameObject::Create("CharacterCameraTarget", stage);
    focus.transform().SetPosition(kCharacterSpot + Vector3{0.0f, kCharacterMiddleMetres, 0.0f});

    auto& selection = GameObject::Create("Character Selection Manager").AddComponent<Orvanta::CharacterSelectionManager>();
    selection._characterSpawnPosition = &spot.transform();
    // Paths are numbered from 1 and the list from 0, so character n sits at index n - 1.
    for (int n = 1; n <= online::OnlineSpawn::kCharacterCount; ++n)
        selection._characters.push_back(online::OnlineSpawn::CharacterPath(n));

    GameObject& screenObject = UiBuild::Node(kScreen, canvas->gameObject(), false);
    auto& screen = screenObject.AddComponent<Orvanta::CharacterScreen>();
    screen.showRoomCamera = camera;
    screen.characterCameraTarget = &focus.transform();
    screen.vehicleCameraTarget = carTarget;
    UiBuild::Label("Title", screenObject, "Who walks when you leave the car?", 36);
    UiBuild::Button("PreviousButton", screenObject, "<", ScreenCall(screen, &Orvanta::CharacterScreen::PreviousCharacter));
    UiBuild::Button("NextButton", screenObject, ">", ScreenCall(screen, &Orvanta::CharacterScreen::NextCharacter));

    const engine::Ref<SK_MainMenuManager> manager(&menu);
    const engine::Ref<GameObject> screenRef(&screenObject);
    menu.addedScreens.push_back(screenRef);
    UiBuild::Button("BackButton", screenObject, "Back", [manager] {
        if (SK_MainMenuManager* live = manager.Get()) live->OpenMenu(live->mainMenu.Get());
    });
    // This button goes on the main screen, while the others belong to the new one.
    UiBuild::Button("CharacterButton", *menu.mainMenu, "Character", [manager, screenRef] {
        SK_MainMenuManager* live = manager.Get();
        if (live && screenRef) live->OpenMenu(screenRef.Get());
    });
}

} // namespace game
