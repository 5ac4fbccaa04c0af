#include "game/FirstScene.h"

#include "game/FeedbackPanels.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "shell/AddressablesManager.h"
#include "shell/AdsManager.h"
#include "shell/FirebaseManager.h"
#include "shell/LocalNotificationScheduler.h"
#include "shell/OverlayAndSignIn.h"
#include "shell/SplashScreenController.h"

namespace game {

void BuildFirstScene(engine::Scene& scene) {
    engine::GameObject::Create("AddressablesManager").AddComponent<Orvanta::AddressablesManager>();
    engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>();
    // Kept across loads, so the ad client starts once per run; the copy in a reloaded first scene goes.
    engine::GameObject::Create("AdsManager").AddComponent<Orvanta::AdsManager>().SetShouldPersist(true);
    engine::GameObject::Create("LocalNotificationScheduler").AddComponent<Orvanta::LocalNotificationScheduler>();
    AddShellPanels(Orvanta::AddOverlayAndSignIn(scene));
    engine::GameObject::Create("SplashScreenController").AddComponent<Orvanta::SplashScreenController>();
}

} // namespace game
