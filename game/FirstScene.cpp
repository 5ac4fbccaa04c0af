#include "game/FirstScene.h"

#include "game/FeedbackPanels.h"
#include "game/InvitePopUp.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "shell/AddressablesManager.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"
#include "shell/LocalNotificationScheduler.h"
#include "shell/OverlayAndSignIn.h"
#include "shell/SharedCanvas.h"
#include "shell/SplashScreenController.h"

namespace game {

void BuildFirstScene(engine::Scene& scene) {
    engine::GameObject::Create("AddressablesManager").AddComponent<Orvanta::AddressablesManager>();
    engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>();
    // Kept across loads, so the ad client starts once per run; the copy in a reloaded first scene goes.
    engine::GameObject::Create("AdsManager").AddComponent<Orvanta::AdsManager>().SetShouldPersist(true);
    engine::GameObject::Create("LocalNotificationScheduler").AddComponent<Orvanta::LocalNotificationScheduler>();
    Orvanta::SharedCanvas& canvas = Orvanta::AddOverlayAndSignIn(scene);
    AddShellPanels(canvas);
    // Only the live overlay gets the invite pop-up; a reloaded first scene's copy removes itself.
    if (auto* live = Orvanta::SharedCanvas::Instance(); !live || live == &canvas) AddInvitePopUp(canvas.gameObject());
    engine::GameObject::Create("SplashScreenController").AddComponent<Orvanta::SplashScreenController>();
}

} // namespace game
