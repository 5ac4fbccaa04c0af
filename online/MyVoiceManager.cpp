/*
 * Ties one voice client to the game client's room events. The game room's name is passed on as the
 * room to follow, and no name means no voice room. Frames drive the client's update, and other
 * systems reach the manager through seams that look up the current instance. A manager without a
 * voice client ignores these events.
 */
#include "online/MyVoiceManager.h"

#include "core/SK_GameplayManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"
#include "platform/net/ServiceClient.h"
#include "platform/voice/ServiceVoiceTransport.h"
#include "platform/voice/ToneSource.h"
#include "platform/voice/WavSource.h"

namespace Orvanta {

void MyVoiceManager::OnCreated() {
    Instance = this;
    engine::Engine::KeepAcrossLoads(gameObject());
    InstallSeams();
}

void MyVoiceManager::InstallSeams() {
    // Both seams look Instance up at call time instead of capturing a manager, so they reach the
    // newest one and do nothing once it is gone.
    SK_GameplayManager::seams.disconnectVoice = [] {
        if (auto* manager = Instance.Get()) manager->DisconnectVoice();
    };
    SK_QualitySettingsApplier::seams.setVoiceVolume = [](float volume) {
        if (auto* manager = Instance.Get(); manager && manager->_voiceClient) manager->_voiceClient->SetSpeakersVolume(volume);
    };
}

void MyVoiceManager::AddForRoomService() {
    auto* service = dynamic_cast<net::ServiceClient*>(&net::Network::Client());
    if (!service) return;
    auto client = std::make_shared<voice::VoiceClient>(std::make_unique<voice::ServiceVoiceTransport>(*service));
    if (!microphoneFile.empty()) {
        auto wav = voice::WavSource::Load(microphoneFile);
        if (wav) {
            client->SetSource(std::move(wav).value());
        } else {
            // A file that fails to load does not fall back to the tone: the client is still added,
            // with no source set here.
            engine::Log::Error("Voice input not used: " + wav.error());
        }
    } else {
        client->SetSource(std::make_unique<voice::ToneSource>(kToneHz, kToneAmplitude));
    }
    engine::GameObject::Create("VoiceClient").AddComponent<MyVoiceManager>().SetVoiceClient(std::move(client));
}

void MyVoiceManager::DisconnectVoice() {
    if (_voiceClient && _voiceClient->IsConnectedToMaster()) _voiceClient->Disconnect();
}

void MyVoiceManager::OnFrame() {
    // Unscaled time keeps the voice client advancing while the game's time scale is zero.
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

void MyVoiceManager::OnApplicationQuit() {
    // The room is left while the client still exists; after the reset, any later callback finds
    // null and returns.
    if (_voiceClient) _voiceClient->LeaveRoom();
    _voiceClient.reset();
}

void MyVoiceManager::OnDisconnected(net::DisconnectCause) {
    if (_voiceClient) _voiceClient->FollowGameRoom(std::nullopt);
}

} // namespace Orvanta
