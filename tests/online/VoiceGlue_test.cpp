/*
 * Two voice clients talk over an in-process hub: "A" belongs to a MyVoiceManager on a game object,
 * and "B" is driven by hand as the other player. The tests act on "A" through the static callbacks
 * of the gameplay manager and the quality settings, or through a VoiceChatManager, and then read
 * the state of the client. Nothing moves until the hub is pumped, so each change of room or
 * stretch of speech needs a pump before its result can be checked. The last test builds its own
 * engine to check the order in which things are let go at quit.
 */
#include "core/SK_GameplayManager.h"
#include "core/SK_QualitySettingsApplier.h"
#include "online/MyVoiceManager.h"
#include "online/VoiceChatManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/ServiceClient.h"
#include "platform/voice/LoopbackVoiceHub.h"
#include "platform/voice/ServiceVoiceTransport.h"
#include "platform/voice/ToneSource.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Orvanta::MyVoiceManager;
using voice::VoiceClientState;

// The voice holder on its object with a voice client on the in-process service; "B" talks in "Room 5".
class VoiceGlueTest : public testing_support::EngineTest {
protected:
    // "A" is given no source here, which the microphone test relies on for its first half; only
    // "B" has something to say.
    VoiceGlueTest() {
        client = std::make_shared<voice::VoiceClient>(hub.CreateTransport(1));
        client->SetUserId("A");
        other = std::make_unique<voice::VoiceClient>(hub.CreateTransport(2));
        other->SetUserId("B");
        other->SetSource(std::make_unique<voice::ToneSource>(400.0f, 0.5f));
        hub.SetGameRoom(1, "Room 5");
        hub.SetGameRoom(2, "Room 5");
        manager = &engine::GameObject::Create("VoiceClient").AddComponent<MyVoiceManager>();
        manager->SetVoiceClient(client);
    }
    // The callbacks are static and outlast the test. Left in place, they could be called in a
    // later test, when this test's holder is gone.
    ~VoiceGlueTest() override {
        SK_GameplayManager::seams.disconnectVoice = {};
        SK_QualitySettingsApplier::seams.setVoiceVolume = {};
    }
    // Following a room only starts the way there; the pump carries it through, after which the
    // client is Joined.
    void Join() {
        client->FollowGameRoom("Room 5");
        other->FollowGameRoom("Room 5");
        hub.Pump();
    }
    // The order gives one direction of travel per round: B's update makes the sound, the pump
    // carries it over, and the frame lets the holder's client play it. B has no holder, so it must
    // be updated by hand. Half a second is 30 rounds.
    void Talk(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            other->Update(1.0 / 60.0);
            hub.Pump();
            Frames(1);
        }
    }

    voice::LoopbackVoiceHub hub;
    std::shared_ptr<voice::VoiceClient> client;
    std::unique_ptr<voice::VoiceClient> other;
    // Owned by its game object; this pointer only looks at it.
    MyVoiceManager* manager;
};

TEST_F(VoiceGlueTest, TheGameplayManagersDisconnectActsOnlyOutsideAVoiceRoom) {
    ASSERT_EQ(MyVoiceManager::Instance.Get(), manager);
    // `reach` brings the client into the state to test and `after` is what must be left once the
    // disconnect was asked for. Connecting and Joined come through unchanged, so a connection on
    // its way into a room is not cut either.
    struct Case { const char* name; std::function<void()> reach; VoiceClientState after; };
    const Case cases[] = {
        {"disconnected", [] {}, VoiceClientState::Disconnected},
        {"connecting", [&] { client->ConnectUsingSettings(); }, VoiceClientState::Connecting},
        {"in a voice room", [&] { Join(); }, VoiceClientState::Joined},
        {"back on the service after leaving", [&] { Join(); client->FollowGameRoom(std::nullopt); hub.Pump(); }, VoiceClientState::Disconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The client is shared by the cases, so each begins from a settled disconnect instead of
        // the state the last one left.
        client->Disconnect();
        hub.Pump();
        c.reach();
        SK_GameplayManager::seams.disconnectVoice();
        EXPECT_EQ(client->state(), c.after);
    }
}

TEST_F(VoiceGlueTest, SpeakersMutedByTheControlStayMutedForVoicesThatComeLater) {
    auto& controls = engine::GameObject::Create("VoiceChat").AddComponent<Orvanta::VoiceChatManager>();
    Frames(1);
    Join();
    // B has no speaker yet at this point, so the mute has to be remembered and applied when the
    // speaker is made.
    controls.MuteSpeaker(true);
    Talk(0.5f);  // B is heard for the first time after the mute
    ASSERT_NE(client->FindSpeaker("B"), nullptr);
    EXPECT_FALSE(client->FindSpeaker("B")->enabled());
    EXPECT_TRUE(log.Contains("Speakers muted."));
    controls.MuteSpeaker(false);
    EXPECT_TRUE(client->FindSpeaker("B")->enabled());
}

TEST_F(VoiceGlueTest, MuteMicNeedsARecorder) {
    auto& controls = engine::GameObject::Create("VoiceChat").AddComponent<Orvanta::VoiceChatManager>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Recorder not found. Please ensure the Recorder component is correctly assigned."));
    controls.MuteMic(true);
    EXPECT_TRUE(client->transmitEnabled());
    // Must be checked before the second half, which writes this very line to the log.
    EXPECT_FALSE(log.Contains("Microphone muted."));

    client->SetSource(std::make_unique<voice::ToneSource>(300.0f, 0.5f));
    // A second control is started now that the client has a source; the first one had already
    // reported that it found none.
    auto& withRecorder = engine::GameObject::Create("VoiceChat 2").AddComponent<Orvanta::VoiceChatManager>();
    Frames(1);
    withRecorder.MuteMic(true);
    EXPECT_FALSE(client->transmitEnabled());
    EXPECT_TRUE(log.Contains("Microphone muted."));
    withRecorder.MuteMic(false);
    EXPECT_TRUE(client->transmitEnabled());
    EXPECT_TRUE(log.Contains("Microphone unmuted."));
}

TEST_F(VoiceGlueTest, TheOptionsVoiceVolumeReachesEverySpeakerAndLaterOnes) {
    Join();
    Talk(0.2f);
    ASSERT_NE(client->FindSpeaker("B"), nullptr);
    SK_QualitySettingsApplier::seams.setVoiceVolume(0.3f);
    EXPECT_FLOAT_EQ(client->FindSpeaker("B")->volume(), 0.3f);
    // No further voice joins in this test; the client-wide level is checked for those that come
    // later.
    EXPECT_FLOAT_EQ(client->speakersVolume(), 0.3f);
}

TEST_F(VoiceGlueTest, TheNewestHolderTakesOverAndItsClientIsDrivenEachFrame) {
    Join();
    client->SetSource(std::make_unique<voice::ToneSource>(300.0f, 0.5f));
    Frames(60);
    // Nothing here updates the client by hand, so the frames can only come from the holder: 60
    // engine frames are one second, and 1000 / 20 = 50. The margin allows for a voice frame begun
    // but not yet full.
    EXPECT_NEAR(static_cast<double>(client->framesSent()), 50.0, 2.0) << "a second of voice in 20 ms frames";
    auto& newer = engine::GameObject::Create("VoiceClient 2").AddComponent<MyVoiceManager>();
    EXPECT_EQ(MyVoiceManager::Instance.Get(), &newer);
}

TEST(VoiceHolderQuit, LetsGoOfTheVoiceClientBeforeTheGameClientGoes) {
    testing_support::LogCapture log;
    engine::Engine engine;
    double now = 0.0;
    net::LoopbackNetwork network{[&] { return now; }};
    auto game = std::make_unique<net::ServiceClient>(network.NewTransport(), [&] { return now; });
    // The transport is built on the game client by reference, so it must be gone before that
    // client is.
    auto voice = std::make_shared<voice::VoiceClient>(std::make_unique<voice::ServiceVoiceTransport>(*game));
    // Watches the voice client without keeping it alive.
    std::weak_ptr<voice::VoiceClient> held = voice;
    // Moved in, so the holder has the only share left; a copy kept here would make the check after
    // the quit fail.
    engine::GameObject::Create("VoiceClient").AddComponent<MyVoiceManager>().SetVoiceClient(std::move(voice));
    engine.StepFrames(1, 1.0f / 60.0f);
    engine.Quit();
    EXPECT_TRUE(held.expired());
    game.reset();  // as the game does after the quit; the voice transport must not outlive it
}

} // namespace
