/*
 * Carries the game player's identity and room over to the voice client, once, when the script
 * starts. Without a voice manager or client it does nothing.
 */
#include "online/PhotonVoiceSetup.h"

#include "online/MyVoiceManager.h"
#include "platform/engine/Log.h"
#include "platform/net/Network.h"

namespace Orvanta {

void PhotonVoiceSetup::OnStarted() {
    MyVoiceManager* manager = MyVoiceManager::Instance.Get();
    voice::VoiceClient* client = manager ? manager->voiceClient() : nullptr;
    if (!client) return;
    net::Client& game = net::Network::Client();
    // The id is set before the join request, so that request already goes out under it.
    client->SetUserId(game.LocalPlayer().userId);
    if (client->InRoom()) {
        engine::Log::Info("Voice: the user is already in the voice room.");
        return;
    }
    if (const net::Room* room = game.CurrentRoom()) client->ConnectAndJoinRoom(room->name);
}

} // namespace Orvanta
