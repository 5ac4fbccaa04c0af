/*
 * Spawns the local player's car and character in a room and moves the character in and out of the
 * car on every device. The gameplay manager enters through the installed seams. Entering and
 * leaving are split in two: the local half only sends view ids as a remote call on the manager's
 * view, and the receiving half finds the objects by those ids and changes them, on the sender's
 * device too. Calls are checked for argument types and for ownership by the sender before they
 * act. RegisterRemoteCalls must therefore have run on the manager's view before the first spawn.
 */
#include "online/OnlineSpawn.h"

#include "core/SK_API.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerCars.h"
#include "core/SK_PlayerManager.h"
#include "online/PlayerNameTag.h"
#include "online/VHX_PhotonSync.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/anim/Animator.h"
#include "platform/character/ThirdPersonController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Prefs.h"
#include "shell/FirebaseManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace online {
namespace {

void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    // Without an analytics manager the event is dropped, and play goes on as usual.
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent(name, parameter, value);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// The owner's cameras and canvases: the character's on foot, the car's while seated.
void ShowOnFootView(SK_GameplayManager& manager, bool onFoot) {
    Show(manager._characterCamera, onFoot);
    Show(manager._characterFollowCamera, onFoot);
    Show(manager._characterCanvas, onFoot);
    Show(manager._vehicleCamera, !onFoot);
    Show(manager._vehicleCanvas, !onFoot);
}

net::NetworkView* ViewOf(const engine::Ref<engine::Component>& component) {
    // An unset or destroyed component gives null, which both callers test before they send.
    return component ? component->gameObject().GetComponentInParent<net::NetworkView>() : nullptr;
}

// A copy's walker stays off whatever the calls say: its stream moves it.
void SetCharacterControllers(engine::GameObject& character, bool enabled) {
    const auto* view = character.GetComponent<net::NetworkView>();
    // Only enabling is refused for a copy. Disabling goes through everywhere, so a seated
    // character's walker is off on each device.
    if (enabled && view && !view->IsMine()) return;
    if (auto* walker = character.GetComponent<character::ThirdPersonController>()) walker->SetEnabled(enabled);
}

void SetDriving(engine::GameObject& character, bool driving) {
    if (auto* animator = character.GetComponent<anim::Animator>()) animator->SetBool("Driving", driving);
}

// Two view ids of a call, or nothing (logged once per sender) when the arguments are not two ints.
bool TwoIds(std::span<const net::Value> args, const net::MessageInfo& info, std::string_view call, int& a, int& b) {
    static net::RejectLog rejects;
    // The count is tested before either element is read, and get_if gives null for another type,
    // so three arguments or a float in second place both end in the refusal below.
    const auto* first = args.size() == 2 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
    const auto* second = args.size() == 2 ? std::get_if<std::int32_t>(&args[1]) : nullptr;
    if (!first || !second) {
        rejects.Warn(info.senderActor, call,
                     fmt::format("{} from player {} ignored: it needs two view ids", call, info.senderActor));
        return false;
    }
    a = *first;
    b = *second;
    return true;
}

// Every named view must belong to the sender; the first that does not is logged once per sender.
bool OwnedBySender(std::string_view call, const net::MessageInfo& info,
                   std::initializer_list<const net::NetworkView*> views) {
    static net::RejectLog rejects;
    for (const net::NetworkView* view : views) {
        // Views that were not found are skipped here and left to the receivers: entering logs an
        // error for them, leaving returns quietly. If player 2 names its own character and player
        // 3's car, the car fails this test and the whole call is dropped.
        if (view && !OnlineSpawn::SentByOwner(*view, info)) {
            rejects.Warn(info.senderActor, call,
                         fmt::format("{} from player {} ignored: view {} belongs to player {}", call, info.senderActor,
                                     view->viewId(), view->ownerActor()));
            return false;
        }
    }
    return true;
}

} // namespace

bool OnlineSpawn::SentByOwner(const net::NetworkView& view, const net::MessageInfo& info) {
    // A negative sender is no room player's number, so comparing it with the owner would fail;
    // such a call counts as local and is accepted for this device's own views.
    if (info.senderActor < 0) return view.IsMine();
    return view.ownerActor() == info.senderActor;
}

int OnlineSpawn::CharacterNumber() {
    const int stored = prefs::Prefs::GetInt("Character", 0);
    // The stored value counts from 0 and the result from 1. With three characters a stored 2 gives
    // 3, while a stored 3 or -1 is out of range and gives 1.
    if (stored < 0 || stored >= kCharacterCount) {
        engine::Log::Warning(fmt::format("Stored character {} is not one of the {} characters; the first is used",
                                         stored, kCharacterCount));
        return 1;
    }
    return stored + 1;
}

void OnlineSpawn::Install() {
    auto& seams = SK_GameplayManager::seams;
    seams.spawnPlayerOnline = SpawnPlayerOnline;
    seams.enterVehicle = EnterVehicle;
    seams.exitVehicle = ExitVehicle;
    seams.removeCarSync = RemoveCarSync;
}

void OnlineSpawn::RemoveCarSync(engine::GameObject& car) {
    // Immediate destruction means the sync is gone when this returns, so code running later in the
    // same frame no longer finds it on the car.
    for (VHX_PhotonSync* sync : car.GetComponentsInChildren<VHX_PhotonSync>(true)) engine::Engine::DestroyImmediate(sync);
}

// Binds the four calls to the manager's view. The handlers that need the manager hold a reference
// they test on arrival, so a call that comes after the manager is destroyed is ignored. Each
// handler checks argument types first, then ownership, and only then acts.
void OnlineSpawn::RegisterRemoteCalls(net::NetworkView& view, SK_GameplayManager& manager) {
    engine::Ref<SK_GameplayManager> ref(&manager);
    view.AddRemoteCall(kPlayerSpawnedCall, [ref](std::span<const net::Value> args, const net::MessageInfo& info) {
        SK_GameplayManager* m = ref.Get();
        const auto* id = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
        if (!m || !id) return;
        const net::NetworkView* car = net::NetworkView::Find(*id);
        // A missing car is refused here, because OwnedBySender lets null views pass.
        if (!car || !OwnedBySender(kPlayerSpawnedCall, info, {car})) return;
        m->NetworkPlayerSpawned(*id);
    });
    view.AddRemoteCall(kEnterVehicleCall, [ref](std::span<const net::Value> args, const net::MessageInfo& info) {
        int character = 0, car = 0;
        SK_GameplayManager* m = ref.Get();
        if (!m || !TwoIds(args, info, kEnterVehicleCall, character, car)) return;
        if (!OwnedBySender(kEnterVehicleCall, info, {net::NetworkView::Find(character), net::NetworkView::Find(car)}))
            return;
        ReceiveEnterVehicle(*m, character, car);
    });
    view.AddRemoteCall(kExitVehicleCall, [ref](std::span<const net::Value> args, const net::MessageInfo& info) {
        int character = 0, car = 0;
        SK_GameplayManager* m = ref.Get();
        if (!m || !TwoIds(args, info, kExitVehicleCall, character, car)) return;
        if (!OwnedBySender(kExitVehicleCall, info, {net::NetworkView::Find(character), net::NetworkView::Find(car)}))
            return;
        ReceiveExitVehicle(*m, character, car);
    });
    // This handler takes no manager, since it changes nothing but the named character's animator.
    view.AddRemoteCall(kSetDrivingAnimationCall, [](std::span<const net::Value> args, const net::MessageInfo& info) {
        const auto* id = args.size() == 2 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
        const auto* driving = args.size() == 2 ? std::get_if<bool>(&args[1]) : nullptr;
        if (!id || !driving) return;
        if (!OwnedBySender(kSetDrivingAnimationCall, info, {net::NetworkView::Find(*id)})) return;
        ReceiveSetDrivingAnimation(*id, *driving);
    });
}

// ---------------------------------------------------------------- spawning

void OnlineSpawn::SpawnPlayerOnline(SK_GameplayManager& manager) {
    engine::Log::Info("Spawning player");
    net::Client& client = net::Network::Client();
    // An empty list has to stop here: the last index would be -1, and std::clamp is undefined when
    // its upper bound lies below its lower one.
    if (manager.spawnPoints.empty()) {
        engine::Log::Error("The gameplay scene has no spawn point");
        return;
    }
    const std::optional<int> number = client.LocalPlayer().PlayerNumber();
    if (!number) engine::Log::Warning("The room has given this player no number yet; spawning at the first point");
    const int last = static_cast<int>(manager.spawnPoints.size()) - 1;
    // With four points the range is 0 to 3: player number 2 takes point 2, number 6 shares point
    // 3, and a player without a number takes point 0.
    const int spawnIndex = std::clamp(number.value_or(0), 0, last);
    const engine::Transform* spawn = manager.spawnPoints[static_cast<std::size_t>(spawnIndex)].Get();
    const SK_PlayerCars::SelectablePlayerCars* entry = SK_PlayerCars::Instance().At(manager.selectedPlayerCarIndex);
    if (!spawn || !entry) {
        engine::Log::Error("No spawn point or no car to spawn online");
        return;
    }
    engine::GameObject* car = client.Instantiate(entry->car, spawn->position(), spawn->rotation(), 0);
    // A car that was not made and a car without a scorer both end as null, so one check covers the
    // two failures.
    SK_PlayerManager* scorer = car ? car->GetComponent<SK_PlayerManager>() : nullptr;
    if (!scorer) {
        engine::Log::Error("The online car " + entry->car + " was not made");
        return;
    }
    // This must be set before the character is spawned, because that step ends in EnterVehicle,
    // which sends nothing while the manager has no current car.
    manager.currentPlayerCar = scorer;
    scorer->nickName = SK_API::GetPlayerName();
    // The same name goes to the scorer and to the network client, so this device's car and the
    // name peers see for its owner agree.
    client.SetNickName(scorer->nickName);

    // The car is announced by view id because a pointer means nothing on another device; each
    // receiver looks up its own copy.
    auto* managerView = manager.GetComponent<net::NetworkView>();
    auto* carView = car->GetComponent<net::NetworkView>();
    if (managerView && carView)
        (void)client.SendRemoteCall(*managerView, kPlayerSpawnedCall, net::RemoteCallTarget::All, true,
                                    {std::int32_t{carView->viewId()}});
    // Listeners run before this spawn's character exists, so they can rely on the car but not on
    // the current character.
    SK_GameplayManager::OnPlayerSpawned.Raise(*scorer);
    if (carkit::CarController* controller = scorer->CarController())
        if (carkit::VehicleLights* lights = controller->lights()) lights->lowBeamHeadLightsOn = manager.isNight;
    // A character that cannot be made is logged inside this call and does not undo the car: the
    // event and the leaderboard button still follow.
    SpawnPlayerCharacter(manager, spawnIndex);
    LogEvent("CarSelected", "CarName", entry->CarName());
    Show(manager._leaderboardButton, true);
}

void OnlineSpawn::SpawnPlayerCharacter(SK_GameplayManager& manager, int spawnIndex) {
    const int n = CharacterNumber();
    // The index is used unchecked, so the caller must already have clamped it and found that the
    // spawn point exists.
    const engine::Transform* spawn = manager.spawnPoints[static_cast<std::size_t>(spawnIndex)].Get();
    const std::string path = CharacterPath(n);
    // The offset runs along the world's right axis, not the spawn point's own, so turning the
    // point does not move the character around the car.
    engine::GameObject* character = net::Network::Client().Instantiate(
        path, spawn->position() + engine::Vector3::right() * kBesideCarMetres, spawn->rotation(), 0);
    auto* walker = character ? character->GetComponent<character::ThirdPersonController>() : nullptr;
    if (!walker) {
        engine::Log::Error("The character " + path + " was not made");
        return;
    }
    manager.currentPlayerCharacter = walker;
    // The first child is the raised "Root" that BuildCharacter makes, so the camera aims above the
    // feet; a model without children is followed at its own origin.
    engine::Transform* first = character->transform().childCount() > 0 ? character->transform().GetChild(0)
                                                                       : &character->transform();
    if (manager._characterFollowCamera) {
        if (auto* follow = manager._characterFollowCamera->GetComponent<character::FollowCamera>()) {
            follow->follow = first;
            follow->lookAt = first;
        }
        walker->viewHeading = &manager._characterFollowCamera->transform();
    }
    LogEvent("CharacterSelected", "CharacterName", "MainCharacter_" + std::to_string(n));
    // The player starts seated: the place beside the car lasts only until the enter call is
    // received.
    EnterVehicle(manager);
}

// ---------------------------------------------------------------- entering and leaving

void OnlineSpawn::EnterVehicle(SK_GameplayManager& manager) {
    // Nothing is moved here. The call goes to all devices, this one included, and
    // ReceiveEnterVehicle does the seating, so every device runs the same steps.
    net::NetworkView* character = ViewOf(manager.currentPlayerCharacter);
    net::NetworkView* car = manager.currentPlayerCar ? manager.currentPlayerCar->GetComponent<net::NetworkView>()
                                                     : nullptr;
    auto* managerView = manager.GetComponent<net::NetworkView>();
    if (!character || !car || !managerView) return;
    engine::Log::Info(fmt::format("[EnterVehicle] Sending RPC_EnterVehicle - Character ID: {}, Car ID: {}",
                                  character->viewId(), car->viewId()));
    (void)net::Network::Client().SendRemoteCall(*managerView, kEnterVehicleCall, net::RemoteCallTarget::All, true,
                                                {std::int32_t{character->viewId()}, std::int32_t{car->viewId()}});
    LogEvent("VehicleActions", "Action", "EnterVehicle");
}

void OnlineSpawn::ExitVehicle(SK_GameplayManager& manager) {
    net::NetworkView* character = ViewOf(manager.currentPlayerCharacter);
    auto* managerView = manager.GetComponent<net::NetworkView>();
    if (!managerView || !character || !manager.currentPlayerCar) return;
    if (auto* car = manager.currentPlayerCar->GetComponent<net::NetworkView>())
        (void)net::Network::Client().SendRemoteCall(*managerView, kExitVehicleCall, net::RemoteCallTarget::All, true,
                                                    {std::int32_t{character->viewId()}, std::int32_t{car->viewId()}});
    LogEvent("VehicleActions", "Action", "ExitVehicle");
}

void OnlineSpawn::ReceiveEnterVehicle(SK_GameplayManager& manager, int characterViewID, int carViewID) {
    engine::Log::Info(fmt::format("[RPC_EnterVehicle] Received - Character ID: {}, Car ID: {}", characterViewID,
                                  carViewID));
    net::NetworkView* characterView = net::NetworkView::Find(characterViewID);
    net::NetworkView* carView = net::NetworkView::Find(carViewID);
    if (!characterView || !carView) {
        engine::Log::Error(fmt::format("[RPC_EnterVehicle] ERROR - Character or Car not found! Character: {}, Car: {}",
                                       characterView ? characterView->gameObject().name() : "null",
                                       carView ? carView->gameObject().name() : "null"));
        return;
    }
    engine::GameObject& character = characterView->gameObject();
    engine::GameObject& car = carView->gameObject();
    // The seat is searched for before anything is changed, so a car without one leaves the
    // character as it was. Only direct children of the car are looked at; a seat nested deeper is
    // not found.
    engine::Transform* seat = nullptr;
    for (engine::Transform* child : car.transform().children())
        if (child->gameObject().name() == kDrivingPosition) seat = child;
    if (!seat) {
        engine::Log::Error("[RPC_EnterVehicle] ERROR - Car " + car.name() + " has no " + kDrivingPosition);
        return;
    }
    engine::Log::Info("[RPC_EnterVehicle] Found Character: " + character.name() + ", Car: " + car.name());
    // The walker goes off before the character is attached, or it could go on moving the character
    // away from the seat.
    SetCharacterControllers(character, false);
    character.transform().SetParent(seat, true);
    // Position and scale are set after the parent because both are relative to it: zero now means
    // exactly at the seat, where before it would have meant the scene's origin.
    character.transform().SetLocalPosition({});
    character.transform().SetLocalScale(engine::Vector3::one() * kSeatedScale);
    engine::Log::Info("[RPC_EnterVehicle] Calling RPC_SetDrivingAnimation for " + character.name());
    SetDriving(character, true);
    // Cameras, canvases and the engine start belong to the driver's device; the others only show
    // the seated character.
    if (carView->IsMine()) {
        ShowOnFootView(manager, false);
        if (auto* controller = car.GetComponent<carkit::CarController>()) controller->StartEngine();
    }
    if (auto* tag = character.GetComponent<Orvanta::PlayerNameTag>()) tag->ShowOrHideText(false);
}

void OnlineSpawn::ReceiveExitVehicle(SK_GameplayManager& manager, int characterViewID, int carViewID) {
    net::NetworkView* characterView = net::NetworkView::Find(characterViewID);
    net::NetworkView* carView = net::NetworkView::Find(carViewID);
    if (!characterView || !carView) return;
    engine::GameObject& character = characterView->gameObject();
    engine::GameObject& car = carView->gameObject();
    // The character stays inactive until it has been detached, placed, rescaled and switched back
    // to walking, so it does not appear or run in a half-changed state.
    character.SetActive(false);
    character.transform().SetParent(nullptr, true);
    character.transform().SetPosition(car.transform().position() + engine::Vector3::right() * kBesideCarMetres);
    // This undoes the seated scale. The identity rotation then stands the character upright, even
    // when the car is tilted or on its roof.
    character.transform().SetLocalScale(engine::Vector3::one());
    character.transform().SetRotation(engine::Quaternion::identity());
    // On a copy this has no effect, as enabling is refused there, and the owner's stream goes on
    // moving the character.
    SetCharacterControllers(character, true);
    SetDriving(character, false);
    character.SetActive(true);
    // The mirror of entering: the driver's device gets the walking cameras back and stops the
    // engine.
    if (carView->IsMine()) {
        ShowOnFootView(manager, true);
        if (auto* controller = car.GetComponent<carkit::CarController>()) controller->KillEngine();
    }
    if (auto* tag = character.GetComponent<Orvanta::PlayerNameTag>()) tag->ShowOrHideText(true);
}

void OnlineSpawn::ReceiveSetDrivingAnimation(int characterViewID, bool isDriving) {
    engine::Log::Info(fmt::format("[RPC_SetDrivingAnimation] Received - Character ID: {}, IsDriving: {}",
                                  characterViewID, isDriving));
    // Only the animator is touched from here on: parent, scale, walker and cameras stay as they
    // are, so this call alone neither seats nor releases a character.
    net::NetworkView* view = net::NetworkView::Find(characterViewID);
    if (!view) {
        engine::Log::Error(fmt::format("[RPC_SetDrivingAnimation] ERROR - Character not found with ID {}",
                                       characterViewID));
        return;
    }
    const std::string& name = view->gameObject().name();
    engine::Log::Info(fmt::format("[RPC_SetDrivingAnimation] Found Character: {}, Setting Driving: {}", name, isDriving));
    if (auto* animator = view->GetComponent<anim::Animator>()) {
        animator->SetBool("Driving", isDriving);
        engine::Log::Info("[RPC_SetDrivingAnimation] Animator updated for " + name);
    } else {
        engine::Log::Error("[RPC_SetDrivingAnimation] ERROR - Animator not found on " + name);
    }
}

} // namespace online
