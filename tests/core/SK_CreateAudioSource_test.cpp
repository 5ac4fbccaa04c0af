/*
 * Creates sounds on a car and checks where they hang, how they are set and how long they live. A
 * new source gets its own object under a holder child named "All Audio Sources", which the first
 * sound creates and later ones share. Its distances decide between flat and positional sound, and
 * a one-shot may remove its object after the clip. Further calls route a source to a mixer group
 * or add filters to its object, and they accept a null group or source.
 */
#include "core/SK_CreateAudioSource.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Vector3;

class SK_CreateAudioSourceTest : public testing_support::EngineTest {
protected:
    SK_CreateAudioSourceTest() {
        // Off the origin and turned by 45 degrees, so a source left at the world origin or
        // unrotated would fail the position and angle checks.
        car.transform().SetPositionAndRotation({3.0f, 1.0f, -2.0f}, engine::Quaternion::Euler({0.0f, 45.0f, 0.0f}));
    }
    engine::GameObject& car = engine->CreateObject("Car");
    std::shared_ptr<audio::AudioClip> clip = audio::AudioClip::Create("Skid", 0.5f);
};

TEST_F(SK_CreateAudioSourceTest, SourceTable) {
    struct Case {
        const char* name;
        float minDistance, maxDistance;
        bool withClip, loop, playNow, destroyAfterFinished;
        float spatialBlend;
        bool playing;
        float goneAfterSeconds;  // < 0: kept
    };
    // Both distances at 0 give a blend of 0, while a single one set, as in 0 and 20, already gives
    // 1. That row also shows a one-shot whose object stays after the clip has ended, because
    // removal was not asked for.
    const Case cases[] = {
        {"flat one-shot, removed after its clip", 0.0f, 0.0f, true, false, true, true, 0.0f, true, 0.5f},
        {"positional loop, kept", 1.0f, 50.0f, true, true, true, false, 1.0f, true, -1.0f},
        {"one distance set is positional", 0.0f, 20.0f, true, false, true, false, 1.0f, true, -1.0f},
        {"not played now", 0.0f, 0.0f, true, false, false, false, 0.0f, false, -1.0f},
        {"no clip: removed at once", 0.0f, 0.0f, false, false, true, true, 0.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio::AudioSource& source =
            SK_CreateAudioSource::NewAudioSource(car, c.name, c.minDistance, c.maxDistance, 0.6f,
                                                 c.withClip ? clip : nullptr, c.loop, c.playNow,
                                                 c.destroyAfterFinished);
        engine::GameObject& object = source.gameObject();
        // Taken while the object exists: after its removal the plain reference dangles, but this
        // one turns false and can be tested.
        engine::Ref<engine::GameObject> alive(&object);
        EXPECT_EQ(object.name(), c.name);
        ASSERT_NE(object.transform().parent(), nullptr);
        EXPECT_EQ(object.transform().parent()->gameObject().name(), "All Audio Sources");
        EXPECT_EQ(object.transform().parent()->parent(), &car.transform());
        EXPECT_LT(Vector3::Distance(object.transform().position(), car.transform().position()), 1e-4f);
        EXPECT_NEAR(object.transform().eulerAngles().y, 45.0f, 0.01f);
        EXPECT_FLOAT_EQ(source.volume(), 0.6f);
        EXPECT_EQ(source.minDistance(), c.minDistance);
        EXPECT_EQ(source.maxDistance(), c.maxDistance);
        EXPECT_EQ(source.spatialBlend(), c.spatialBlend);
        EXPECT_FLOAT_EQ(source.dopplerLevel(), 0.5f);
        EXPECT_EQ(source.loop(), c.loop);
        // playOnAwake follows the request, while isPlaying also needs a clip: the last row asks to
        // play, has no clip and so is not playing.
        EXPECT_EQ(source.playOnAwake(), c.playNow);
        EXPECT_EQ(source.isPlaying(), c.playing);
        EXPECT_EQ(source.clip(), c.withClip ? clip : nullptr);
        if (c.goneAfterSeconds < 0.0f) {
            // Two seconds are four times the length of the clip, long enough for an unwanted
            // removal to show.
            Seconds(2.0f);
            EXPECT_TRUE(alive);
        } else {
            if (c.goneAfterSeconds > 0.0f) {
                // For the 0.5 s clip this looks at 0.4 s, when the object must still be there, and
                // at 0.6 s, when it must be gone.
                Seconds(c.goneAfterSeconds - 0.1f);
                EXPECT_TRUE(alive);
                Seconds(0.2f);
            } else {
                Frames(1);
            }
            EXPECT_FALSE(alive);
        }
    }
}

TEST_F(SK_CreateAudioSourceTest, SoundsShareTheDirectHolderChildAndIgnoreADeeperOne) {
    auto& body = engine->CreateObject("Body", &car.transform());
    // A search through all descendants could find this one and put the sounds under the body.
    engine->CreateObject("All Audio Sources", &body.transform());  // not a direct child of the car
    auto& first = SK_CreateAudioSource::NewAudioSource(car, "A", 0, 0, 1, clip, false, false, false);
    auto& second = SK_CreateAudioSource::NewAudioSource(car, "B", 0, 0, 1, clip, false, false, false);
    engine::Transform* holder = first.transform().parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), &car.transform());
    EXPECT_EQ(second.transform().parent(), holder);
    int holders = 0;
    // Counted as well as compared, since a second holder could be created and left empty.
    for (engine::Transform* child : car.transform().children())
        if (child->gameObject().name() == "All Audio Sources") ++holders;
    EXPECT_EQ(holders, 1);
}

TEST_F(SK_CreateAudioSourceTest, TheMixerFormRoutesTheSoundAndFiltersGoOnItsObject) {
    auto mixer = audio::AudioMixer::Create("SFXMixer");
    auto group = mixer->FindMatchingGroups("Master").front();
    auto& routed = SK_CreateAudioSource::NewAudioSource(group, car, "Routed", 0, 0, 1, clip, false, true, false);
    EXPECT_EQ(routed.outputAudioMixerGroup(), group);
    auto& plain = SK_CreateAudioSource::NewAudioSource(nullptr, car, "Plain", 0, 0, 1, clip, false, true, false);
    EXPECT_EQ(plain.outputAudioMixerGroup(), nullptr);

    SK_CreateAudioSource::NewHighPassFilter(&routed, 800.0f, 3);
    SK_CreateAudioSource::NewLowPassFilter(&routed, 1200.0f);
    const auto* high = routed.gameObject().GetComponent<audio::AudioHighPassFilter>();
    const auto* low = routed.gameObject().GetComponent<audio::AudioLowPassFilter>();
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(high->cutoffFrequency(), 800.0f);
    EXPECT_EQ(high->highpassResonanceQ(), 3.0f);
    EXPECT_EQ(low->cutoffFrequency(), 1200.0f);
    SK_CreateAudioSource::NewHighPassFilter(nullptr, 800.0f, 3);  // no source: nothing
    SK_CreateAudioSource::NewLowPassFilter(nullptr, 800.0f);
}

} // namespace
