#pragma once
#include "online/PlayModeType.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"

#include <vector>

namespace engine {
class GameObject;
}
namespace ui {
class Button;
}
class PlayModeButtonController;

// The play-mode screen: quick play, join room, create room or offline, chosen like radio buttons and run
// by continue. The online modes hand over to the lobby manager.
class SelectPlayModeScreen final : public engine::Script {
public:
    engine::Ref<engine::GameObject> _mainMenuScreen, _multiplayerScreen, _joinRoomScreen, _createRoomScreen,
        _offlineScreen;
    engine::Ref<ui::Button> _backButton, _continueButton;
    std::vector<engine::Ref<PlayModeButtonController>> _buttons;
    PlayModeType _selectedPlayModeType = PlayModeType::QuickPlay;

    void OnModeButtonClicked(PlayModeButtonController& button);
    void OnContinueButtonClicked();
    void OnQuickPlayButtonClicked() { RunOnline(PlayModeType::QuickPlay, "QuickPlay"); }
    void OnJoinRoomButtonClicked() { RunOnline(PlayModeType::JoinRoom, "JoinRoom"); }
    void OnCreateRoomButtonClicked() { RunOnline(PlayModeType::CreateRoom, "CreateRoom"); }
    void OnOfflineButtonClicked();
    void OnBackButtonClicked();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void RunOnline(PlayModeType mode, const char* analyticsName);
    std::vector<int> _modeSubscriptions;
};
