/*
 * Plays short scenes from the real game and checks what the player hears, sees and feels. The
 * fixture listens to a global event that reports each clip as it starts and counts the clips by
 * name, so a sound can be checked even after it has ended. The tests cover a crash into a wall,
 * the change from menu music to race music, and the radio and feedback parts of the player's car.
 */
#include "game/SoundAndFeedback.h"

#include "core/CarCrashDetector.h"
#include "core/LocalDamageVisuals.h"
#include "core/OrvantaRadioManager.h"
#include "core/SK_SoundtrackManager.h"
#include "core/VehicleFuelController.h"
#include "platform/app/Vibration.h"
#include "platform/audio/AudioSource.h"
#include "platform/carkit/VehicleSceneManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDriver.h"
#include "tests/game/GameTest.h"

#include <map>
#include <string>

namespace {

// The game as it ships, with every clip started counted by name.
class SoundAndFeedbackTest : public game_testing::GameTest {
protected:
    // The vibration count is global to the process, so it is cleared before a test reads it.
    SoundAndFeedbackTest() {
        device::Vibration::Reset();
        heardId = audio::AudioSource::clipStarted.Subscribe(
            [this](const audio::AudioSource&, const audio::AudioClip& clip) { ++heard[clip.name()]; });
    }
    // The handler captures this fixture and the event outlives it, so a handler left subscribed
    // would write into a destroyed map.
    ~SoundAndFeedbackTest() override { audio::AudioSource::clipStarted.Unsubscribe(heardId); }
    // No source, a stopped source and a source without a clip all give an empty name, so tests can
    // compare the result without checking for null.
    static std::string Playing(const audio::AudioSource* source) {
        return source && source->isPlaying() && source->clip() ? source->clip()->name() : "";
    }
    std::map<std::string, int> heard;
    int heardId = 0;
};

TEST_F(SoundAndFeedbackTest, AHeadOnWallHitWithADriftPendingIsHeardCracksTheScreenAndVibrates) {
    SK_PlayerManager& car = StartRace();
    engine::GameObject* wall = ui::UiDriver::Find("Environment/Walls/Plaza North East");
    ASSERT_NE(wall, nullptr);
    carkit::CarController& controller = *car.CarController();
    // The car comes from smaller z, so the lower corner of the bounds gives the face it will meet.
    const engine::Vector3 face = wall->GetComponent<physics::BoxCollider>()->bounds().min();
    // The car is put level with the wall's middle and 5 metres short of it. At 20 metres per
    // second it needs at most a quarter of a second to get there.
    carkit::VehicleSceneManager::Transport(controller, {wall->transform().position().x, 0.0f, face.z - 5.0f},
                                           engine::Quaternion::identity());
    Frames(2);
    controller.rigidbody()->SetVelocity({0.0f, 0.0f, 20.0f});
    // Pending drift points double as the crash signal: they are lost on the hit, so the loop below
    // can stop on the frame they reach zero.
    car.currentDriftPoints = 500.0f;
    car.totalDriftTime = 2.5f;
    for (int i = 0; i < 40 && car.currentDriftPoints > 0.0f; ++i) Frames(1);
    ASSERT_EQ(car.currentDriftPoints, 0.0f) << "the wall was not hit";
    // Either crash clip will do, but only one may play for a single hit.
    EXPECT_EQ(heard["crash_metal"] + heard["crash_thud"], 1);
    EXPECT_GE(device::Vibration::count(), 1);
    auto* cracks = engine::Engine::FindFirst<Orvanta::LocalDamageVisuals>();
    ASSERT_NE(cracks, nullptr);
    // A few more frames let the crack image appear before its opacity is read.
    Frames(4);
    EXPECT_GT(cracks->crackImages.front()->color().a, 0.5f) << log.Dump();
    EXPECT_TRUE(log.Contains("[CarCrashDetector] Applying damage: "));
}

TEST_F(SoundAndFeedbackTest, TheMenuMusicGivesWayToTheRacesOneSecondIntoTheRace) {
    game::RegisterGameContent();
    engine->LoadScene(game::MainMenuIndex);
    Frames(2);
    SK_SoundtrackManager* music = SK_SoundtrackManager::Instance.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Playing(music->audioSource.Get()), "menu_theme");
    EXPECT_FLOAT_EQ(music->audioSource->clip()->length(), 4.0f) << "the clip's real length";
    engine->LoadScene(game::GameplaySceneIndex);
    // Just over one second, because the race track starts one second after the load.
    Seconds(1.1f);
    // The same object has to survive the scene change; a new manager would also play a race track
    // and hide the loss.
    ASSERT_EQ(SK_SoundtrackManager::Instance.Get(), music) << "the music is kept across the load";
    const std::string track = Playing(music->audioSource.Get());
    // Either of two race tracks may be picked, so both names are accepted.
    EXPECT_TRUE(track == "gameplay_drive" || track == "gameplay_night") << track;
}

TEST_F(SoundAndFeedbackTest, TheCarRadioPlaysAStationSongAndThePlayersCarCarriesItsFeedback) {
    SK_PlayerManager& car = StartRace();
    ASSERT_TRUE(ui::UiDriver::Click("Vehicle Canvas/Radio/ToggleButton"));
    auto* radio = engine::Engine::FindFirst<OrvantaRadioManager>();
    ASSERT_NE(radio, nullptr);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(Playing(radio->audioSource.Get()).rfind("radio_", 0), 0u);
    // Counts the name in the map without adding it, which the bracket operator would do.
    EXPECT_EQ(heard.count("radio_saudi_1"), 1u) << "the first station's song";
    EXPECT_NE(car.gameObject().GetComponent<Orvanta::CarCrashDetector>(), nullptr);
    auto* fuel = car.gameObject().GetComponent<Orvanta::VehicleFuelController>();
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->fuelFullCapacity(), 60.0f);
    EXPECT_NE(ui::UiDriver::Find(game::SoundAndFeedback::kFuelStation), nullptr);
}

} // namespace
