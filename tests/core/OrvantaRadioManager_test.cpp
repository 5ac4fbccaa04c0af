/*
 * Works a radio through its on-screen buttons and checks what sounds, which station is current and
 * which events go out. The fixture builds the scene and runs one frame with the radio's references
 * set; a test then clicks buttons by scene path and lets game time pass with Seconds. Playing
 * reads the audio source and Sent filters the recorded events, so an expected list holds a test's
 * presses in order.
 */
#include "core/OrvantaRadioManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDriver.h"
#include "shell/FirebaseManager.h"
#include "tests/shell/ShellTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using audio::AudioClip;

std::shared_ptr<RadioStation_SO> Station(const std::string& name, std::vector<std::shared_ptr<AudioClip>> songs) {
    auto station = std::make_shared<RadioStation_SO>();
    station->channelName = name;
    station->songs = std::move(songs);
    return station;
}

// A radio of three stations with the scene's three buttons; each station's songs are 120 s long.
class RadioTest : public shell_tests::ShellTest {
protected:
    RadioTest() {
        engine::GameObject::Create("FirebaseManager").AddComponent<Orvanta::FirebaseManager>();
        engine::GameObject::Create("Camera").AddComponent<audio::AudioListener>();
        auto& object = engine::GameObject::Create("Radio");
        object.AddComponent<ui::Canvas>();
        source = &object.AddComponent<audio::AudioSource>();
        source->SetPlayOnAwake(false);
        radio = &object.AddComponent<OrvantaRadioManager>();
        radio->audioSource = source;
        radio->radioStations = {
            Station("Saudi", {AudioClip::Create("saudi 1", 120), AudioClip::Create("saudi 2", 120)}),
            Station("Iraqi", {AudioClip::Create("iraqi 1", 120)}),
            Station("Mixes", {AudioClip::Create("mix 1", 120)}),
        };
        radio->switchChannelSFX = AudioClip::Create("switch", 0.5f);
        radio->radioOnSprite = "On";
        radio->radioOffSprite = "Off";
        radio->radioToggleImage = &engine::GameObject::Create("Toggle", &object.transform()).AddComponent<ui::Image>();
        radio->radioToggleButton = &radio->radioToggleImage->gameObject().AddComponent<ui::Button>();
        radio->radioNextChannel = &engine::GameObject::Create("Next", &object.transform()).AddComponent<ui::Button>();
        radio->radioPreChannel = &engine::GameObject::Create("Previous", &object.transform()).AddComponent<ui::Button>();
        Frames(1);
    }
    // An empty string means the source is silent or has no clip. The switch sound leaves the clip
    // in place, so while it sounds this still returns the previous song's name.
    std::string Playing() const { return source->isPlaying() && source->clip() ? source->clip()->name() : ""; }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& e : services::CloudClient::Default().events())
            if (e.name == "RadioSwitched") out.push_back(e.parameterName + "=" + e.parameterValue);
        return out;
    }
    // The click goes by path, so the name must match a child of the "Radio" object. A failed
    // ASSERT in this helper ends the helper, not the test that called it.
    void Press(const char* button) { ASSERT_TRUE(ui::UiDriver::Click(std::string("Radio/") + button)) << button; }

    // Both point at components owned by the "Radio" object.
    audio::AudioSource* source = nullptr;
    OrvantaRadioManager* radio = nullptr;
};

TEST_F(RadioTest, ItStartsSilentAndPicksASongUpWhereItWasTurnedOff) {
    EXPECT_EQ(Playing(), "");
    // The sprite shows what a press would do: "On" while the radio is silent, "Off" while it
    // plays.
    EXPECT_EQ(radio->radioToggleImage->sprite(), "On");
    Press("Toggle");
    const std::string song = Playing();
    EXPECT_EQ(song.rfind("saudi ", 0), 0u) << song;
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(radio->radioToggleImage->sprite(), "Off");
    Seconds(42.0f);
    Press("Toggle");
    EXPECT_EQ(Playing(), "");
    // Turning off keeps the position. The 5 s that pass while off are not added, so the song
    // resumes at 42 s rather than 47.
    EXPECT_NEAR(radio->songPlaybackTime(), 42.0f, 0.05f);
    Seconds(5.0f);
    EXPECT_EQ(Playing(), "") << "the radio stays silent while off";
    Press("Toggle");
    EXPECT_EQ(Playing(), song) << "the song it was turned off in";
    EXPECT_NEAR(source->time(), 42.0f, 0.05f);
    // Once that song ends, the next one starts from its beginning.
    Seconds(78.1f);
    // 42 s plus 78.1 s is 120.1 s, just past the 120 s song, so the next one is about 0.1 s in.
    // That change sends no event; the three below come from the three presses.
    EXPECT_NE(Playing(), "");
    EXPECT_LT(source->time(), 1.0f);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"StationName=On", "StationName=Off", "StationName=On"}));
}

TEST_F(RadioTest, NextFromTheLastStationWrapsToTheFirstWithTheSwitchSoundBetween) {
    Press("Toggle");
    // Previous from station 0 wraps to 2, the last of three.
    Press("Previous");
    EXPECT_EQ(radio->currentStationIndex(), 2);
    Seconds(1.0f);
    EXPECT_EQ(Playing(), "mix 1");
    Press("Next");
    EXPECT_EQ(radio->currentStationIndex(), 0);
    EXPECT_TRUE(source->isPlaying()) << "the switch sound";
    Seconds(0.4f);
    // The switch sound lasts 0.5 s. At 0.4 s the old clip is still set; at 0.6 s the new station's
    // song has started.
    EXPECT_EQ(source->clip()->name(), "mix 1") << "no song while the switch sound plays";
    Seconds(0.2f);
    EXPECT_EQ(Playing().rfind("saudi ", 0), 0u) << Playing();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"StationName=On", "StationName=Mixes", "StationName=Saudi"}));
}

TEST_F(RadioTest, SwitchingWhileOffPlaysOnlyTheSwitchSound) {
    Press("Next");
    EXPECT_EQ(radio->currentStationIndex(), 1);
    EXPECT_TRUE(source->isPlaying());
    Seconds(1.0f);
    EXPECT_FALSE(source->isPlaying());
    // The station changes and is reported even with the radio off, but no song follows the sound.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"StationName=Iraqi"}));
}

} // namespace
