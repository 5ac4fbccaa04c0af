/*
 * Turns a choice among mode buttons into the start of an online or offline game. Enabling the
 * screen connects the back, continue and mode buttons, and disabling it disconnects them again. A
 * mode click only records the choice and moves the highlight; continue reads the record and acts
 * on it. The three online modes share RunOnline, which differs between them only in the mode given
 * to the lobby manager and the name logged.
 */
#include "online/SelectPlayModeScreen.h"

#include "core/SK_MainMenuManager.h"
#include "online/PlayModeButtonController.h"
#include "online/SK_PhotonLobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"
#include "platform/ui/Button.h"
#include "shell/FirebaseManager.h"

namespace {
void LogMainGameType(const char* name) {
    if (Orvanta::FirebaseManager* analytics = Orvanta::FirebaseManager::Instance.Get())
        analytics->LogEvent("MainGameType", "Name", name);
}
} // namespace

void SelectPlayModeScreen::OnEnabled() {
    const engine::Ref<SelectPlayModeScreen> self(this);
    if (ui::Button* back = _backButton.Get())
        back->onClick.AddListener([self] { if (auto* s = self.Get()) s->OnBackButtonClicked(); });
    if (ui::Button* go = _continueButton.Get())
        go->onClick.AddListener([self] { if (auto* s = self.Get()) s->OnContinueButtonClicked(); });
    // The list runs parallel to `_buttons`: the subscription at index i belongs to the button at
    // index i. A missing button still gets an entry, 0, so the later ones do not shift.
    _modeSubscriptions.clear();
    for (auto& button : _buttons) {
        PlayModeButtonController* b = button.Get();
        _modeSubscriptions.push_back(b ? b->OnButtonClickdEvent.Subscribe([self](PlayModeButtonController& clicked) {
            if (auto* s = self.Get()) s->OnModeButtonClicked(clicked);
        })
                                       : 0);
    }
}

void SelectPlayModeScreen::OnDisabled() {
    // Without this, each time the screen is enabled again the buttons would gain one more
    // listener, and a single click would run its handler several times.
    if (ui::Button* back = _backButton.Get()) back->onClick.RemoveAllListeners();
    if (ui::Button* go = _continueButton.Get()) go->onClick.RemoveAllListeners();
    for (std::size_t i = 0; i < _buttons.size() && i < _modeSubscriptions.size(); ++i)
        if (PlayModeButtonController* b = _buttons[i].Get()) b->OnButtonClickdEvent.Unsubscribe(_modeSubscriptions[i]);
    _modeSubscriptions.clear();
}

void SelectPlayModeScreen::OnModeButtonClicked(PlayModeButtonController& button) {
    _selectedPlayModeType = button.ModeType();
    // Clearing all the buttons first and then marking the clicked one leaves at most one of them
    // selected, whichever was selected before.
    for (auto& b : _buttons)
        if (PlayModeButtonController* live = b.Get()) live->EnableOrDisableSelection(false);
    button.EnableOrDisableSelection(true);
}

void SelectPlayModeScreen::OnContinueButtonClicked() {
    // The choice starts as quick play and is not reset when the screen closes, so continue works
    // without a mode click. Any value but the three online modes runs offline.
    switch (_selectedPlayModeType) {
    case PlayModeType::QuickPlay: return OnQuickPlayButtonClicked();
    case PlayModeType::JoinRoom: return OnJoinRoomButtonClicked();
    case PlayModeType::CreateRoom: return OnCreateRoomButtonClicked();
    default: return OnOfflineButtonClicked();
    }
}

void SelectPlayModeScreen::RunOnline(PlayModeType mode, const char* analyticsName) {
    // A client on the master server goes straight on; one still in a room (or half connected) starts
    // afresh, so the login below never races a closing connection.
    net::Client& client = net::Network::Client();
    // A client that is not connected at all is left alone; LoginButton below is called in either
    // case.
    if (client.IsConnected() && !(client.IsConnectedAndReady() && !client.InRoom())) client.Disconnect();
    gameObject().SetActive(false);
    if (engine::GameObject* screen = _multiplayerScreen.Get()) screen->SetActive(true);
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->SelectMode(true);
    if (SK_PhotonLobbyManager* lobby = SK_PhotonLobbyManager::Instance()) lobby->LoginButton(mode);
    LogMainGameType(analyticsName);
}

void SelectPlayModeScreen::OnOfflineButtonClicked() {
    gameObject().SetActive(false);
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->SelectMode(false);
    if (engine::GameObject* screen = _offlineScreen.Get()) screen->SetActive(true);
    LogMainGameType("OfflineRoom");
}

void SelectPlayModeScreen::OnBackButtonClicked() {
    gameObject().SetActive(false);
    if (SK_MainMenuManager* menu = SK_MainMenuManager::Instance()) menu->OpenMenu(_mainMenuScreen.Get());
}
