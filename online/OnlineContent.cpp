/*
 * Assembles the online objects in code: the walking characters, the two kinds of score line, the
 * car's sync component and the room widgets on the HUD. Characters and score lines are registered
 * as templates, whose builders run on a root object they are given, while the car sync and the
 * room widgets are added to objects that already exist. The builders also wire components to each
 * other, so a component has to be added before the step that looks it up or stores its address.
 */
#include "online/OnlineContent.h"

#include "core/PlayerCharacter.h"
#include "core/SK_HudBuilder.h"
#include "core/SK_PlayerManager.h"
#include "online/CharacterControllerNetwork.h"
#include "online/CharacterEmotesController.h"
#include "online/NetworkObjectPolicy.h"
#include "online/OnlineSpawn.h"
#include "online/PlayerNameTag.h"
#include "online/RoomDetailsDialog.h"
#include "online/RoomMessageDisplay.h"
#include "online/SK_LatencyText.h"
#include "online/SK_UI_NetworkPlayerEndScore.h"
#include "online/SK_UI_NetworkPlayerScore.h"
#include "online/VHX_PhotonSync.h"
#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace online {
namespace {

ui::Text& Label(engine::GameObject& parent, const char* name) {
    return engine::GameObject::Create(name, &parent.transform()).AddComponent<ui::Text>();
}

// Serves both score line types, which need only share the three text fields. The line component
// goes on the root itself and the labels become its children.
template <class Line>
void BuildLine(engine::GameObject& root) {
    auto& line = root.AddComponent<Line>();
    line.playerPlace = &Label(root, "Place");
    line.playerName = &Label(root, "Name");
    line.playerScore = &Label(root, "Score");
}

} // namespace

void OnlineContent::BuildCharacter(engine::GameObject& root, int number) {
    root.SetTag("Player");
    // This has to stay the first child: OnlineSpawn takes child 0 of the character as the camera's
    // follow and look-at target. If the name tag were created earlier, the camera would aim at the
    // tag.
    engine::GameObject::Create("Root", &root.transform()).transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    root.AddComponent<net::NetworkView>();
    root.AddComponent<anim::Animator>();
    root.AddComponent<character::ThirdPersonController>();
    auto& stream = root.AddComponent<Orvanta::CharacterControllerNetwork>();
    // The view sends only what it observes, so without this step the pose stream would exist but
    // other devices would not receive it.
    root.GetComponent<net::NetworkView>()->AddObserved(stream);
    root.AddComponent<PlayerCharacter>();  // a match player's link, when one is made
    auto& emotes = root.AddComponent<Orvanta::CharacterEmotesController>();
    emotes._emotes = {{"Wave", 2.0f}, {"Dance", 2.0f}};
    auto& tagObject = engine::GameObject::Create("Name Tag", &root.transform());
    auto& tag = root.AddComponent<Orvanta::PlayerNameTag>();
    tag.nameTagTransform = &tagObject.transform();
    tag.nameText = &Label(tagObject, "Name");
    (void)number;
}

void OnlineContent::FitCarSync(engine::GameObject& car) {
    auto* view = car.GetComponent<net::NetworkView>();
    // A view already on the car is reused, so its sync joins the existing list instead of a second
    // view with an id of its own.
    if (!view) view = &car.AddComponent<net::NetworkView>();
    // A lost pose update is soon replaced by a newer one, so resending it would gain nothing.
    view->synchronization = net::SyncMode::Unreliable;
    view->ownershipOption = net::OwnershipOption::Fixed;
    (void)view->AddObserved(car.AddComponent<VHX_PhotonSync>());
}

void OnlineContent::BuildRoomPresentation(engine::GameObject& hud) {
    engine::Transform* panel = hud.transform().Find("GamePlayPanel/MultiplayerPanel");
    // A HUD without the multiplayer panel still gets the ping label and the details button, placed
    // directly under its root.
    engine::GameObject& parent = panel ? panel->gameObject() : hud;
    auto& ping = engine::GameObject::Create("Ping", &parent.transform());
    ping.AddComponent<ui::Text>();
    ping.AddComponent<SK_LatencyText>();

    auto& dialogObject = engine::GameObject::Create("RoomDetailsDialog", &hud.transform());
    dialogObject.SetActive(false);
    auto& dialog = dialogObject.AddComponent<Orvanta::RoomDetailsDialog>();
    dialog._roomNameText = &Label(dialogObject, "RoomName");
    dialog._roomPlayersCountText = &Label(dialogObject, "PlayersCount");
    dialog._roomPasswordText = &Label(dialogObject, "Password");
    dialog._inviteToRoomButton =
        &engine::GameObject::Create("InviteButton", &dialogObject.transform()).AddComponent<ui::Button>();

    auto& detailsButton = engine::GameObject::Create("RoomDetailsButton", &parent.transform());
    // The click handler holds a reference that can be tested, not a bare pointer, so a click after
    // the dialog has been destroyed does nothing.
    engine::Ref<engine::GameObject> popUp(&dialogObject);
    detailsButton.AddComponent<ui::Button>().onClick.AddListener([popUp] {
        if (popUp) popUp->SetActive(!popUp->activeSelf());
    });
    auto& toast = engine::GameObject::Create("RoomMessage", &hud.transform());
    toast.AddComponent<ui::RectTransform>();
    auto& display = hud.AddComponent<Orvanta::RoomMessageDisplay>();
    display.messageText = &toast.AddComponent<ui::Text>();
    display.roomDetailsButton = &detailsButton;
    display.roomDetailsPopUp = &dialogObject;
}

void OnlineContent::RegisterTemplates(engine::Engine& engine) {
    // The policy is installed along with the templates, so peers' requests are checked from the
    // time these objects can be made.
    NetworkObjectPolicy::Install();
    // Character numbers start at 1, matching the paths, and each builder captures its own copy of
    // n because it runs after the loop has ended.
    for (int n = 1; n <= OnlineSpawn::kCharacterCount; ++n)
        engine.RegisterTemplate(OnlineSpawn::CharacterPath(n), [n](engine::GameObject& root) { BuildCharacter(root, n); });
    engine.RegisterTemplate(core::kNetworkPlayerScoreTemplate, [](engine::GameObject& root) {
        root.AddComponent<ui::Image>();
        BuildLine<SK_UI_NetworkPlayerScore>(root);
        // BuildLine adds the score component, so the background can only be assigned after it.
        root.GetComponent<SK_UI_NetworkPlayerScore>()->background = root.GetComponent<ui::Image>();
    });
    engine.RegisterTemplate(core::kNetworkPlayerEndScoreTemplate,
                            [](engine::GameObject& root) { BuildLine<SK_UI_NetworkPlayerEndScore>(root); });
}

} // namespace online
