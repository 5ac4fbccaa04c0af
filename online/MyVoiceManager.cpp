#include "online/MyVoiceManager.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Network.h"

namespace Orvanta {

void MyVoiceManager::OnCreated() {
    Instance = this;
    engine::Engine::KeepAcrossLoads(gameObject());
    InstallSeams();
}

void MyVoiceManager::InstallSeams() {
    SK_GameplayManager::seams.disconnectVoice = [] {
        if (auto* manager = Instance.Get()) manager->DisconnectVoice();
    };
    SK_QualitySettingsApplier::seams.setVoiceVolume = [](float volume) {
        if (auto* manager = Instance.Get(); manager && manager->_voiceClient) manager->_voiceClient->SetSpeakersVolume(volume);
    };
}

void MyVoiceManager::DisconnectVoice() {
    if (_voiceClient && _voiceClient->IsConnectedToMaster()) _voiceClient->Disconnect();
}

void MyVoiceManager::OnFrame() {
    if (_voiceClient) _voiceClient->Update(engine::Time::unscaledDeltaTime());
}

void MyVoiceManager::OnRoomJoined() {
    if (!_voiceClient) return;
    net::Client& game = net::Network::Client();
    _voiceClient->SetUserId(game.LocalPlayer().userId);
    if (const net::Room* room = game.CurrentRoom()) _voiceClient->FollowGameRoom(room->name);
}

void MyVoiceManager::OnRoomLeft() {
    if (_voiceClient) _voiceClient->FollowGameRoom(std::nullopt);
}

void MyVoiceManager::OnDisconnected(net::DisconnectCause) {
    if (_voiceClient) _voiceClient->FollowGameRoom(std::nullopt);
}

} // namespace Orvanta
