/*
 * Turns mute requests into calls on the voice client, which is looked up afresh on each use rather
 * than kept, so a missing manager just yields null. OnStarted must run first: it connects the
 * client and notes whether a recorder exists, and MuteMic does nothing without that note.
 */
#include "online/VoiceChatManager.h"

#include "online/MyVoiceManager.h"
#include "platform/engine/Log.h"

namespace Orvanta {

voice::VoiceClient* VoiceChatManager::Client() {
    MyVoiceManager* manager = MyVoiceManager::Instance.Get();
    return manager ? manager->voiceClient() : nullptr;
}

void VoiceChatManager::OnStarted() {
    voice::VoiceClient* client = Client();
    if (client && !client->IsConnected()) client->ConnectUsingSettings();
    _recorderFound = client && client->HasRecorder();
    if (!_recorderFound) engine::Log::Error("Recorder not found. Please ensure the Recorder component is correctly assigned.");
}

void VoiceChatManager::MuteMic(bool muted) {
    voice::VoiceClient* client = Client();
    if (!_recorderFound || !client) return;
    // The flag is inverted: muted = true becomes transmit = false.
    client->SetTransmitEnabled(!muted);
    engine::Log::Info(muted ? "Microphone muted." : "Microphone unmuted.");
}

void VoiceChatManager::MuteSpeaker(bool muted) {
    if (voice::VoiceClient* client = Client()) client->SetSpeakersEnabled(!muted);
    engine::Log::Info(muted ? "Speakers muted." : "Speakers unmuted.");
}

} // namespace Orvanta
