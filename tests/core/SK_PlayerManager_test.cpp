/*
 * Tests drift scoring, crashes, the network stream and the assist forces of the player manager,
 * first on scripted readings and then on a simulated car. ScorerTest feeds slip and speed frame by
 * frame through Drive, delivers hits through Crash and records what the banking event shows.
 * AssistTest lets a weightless body move for a second and compares its velocities with the
 * computed pushes. RealCarTest adds the scorer to a car with wheels. Settings, preferences,
 * network client, clip lookup and layers are reached through static calls, so the fixtures install
 * them before building the objects under test.
 */
#include "core/SK_PlayerManager.h"

#include "core/SK_CreateAudioSource.h"
#include "core/SK_GameplayManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/net/Network.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Prefs.h"
#include "tests/core/AssetFolder.h"
#include "tests/core/GameplayTestKit.h"
#include "tests/platform/carkit/CarFixture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using engine::Vector3;
using gameplay_testing::ScriptedClient;
using gameplay_testing::ScriptedReadings;

// Drive turns seconds into a number of frames with this, 1.5 s giving 90, so it has to match the
// step that one frame of the fixture advances.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Two clip names let a test see that the draw is spread over the list, and Water is the layer
// whose hits CrashTable expects to be ignored.
const char* kSettings = R"({"crashedAudioClips":["Crash A","Crash B"],"ignoreLayers":["Water"]})";

// A scorer on a car whose readings the test scripts, in a scene with an idle offline gameplay
// manager (present, so the scorer runs, but never started). Default tuning: drift time 1 s, drift
// speed 25 km/h, 200 points and 10 coins a second.
class ScorerTest : public testing_support::EngineTest {
protected:
    // Settings, preferences, network and clip lookup are in place before the first component is
    // created, so whatever the components read while starting comes from the test.
    ScorerTest() {
        assets.Write("SK_Settings", kSettings);
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        net::Network::Use(nullptr);
        engine::Random::Seed(7);
        // Any name resolves to a clip of 0.8 s. CrashTable relies on that length when it waits 0.9
        // s for the sound object to be gone.
        SK_PlayerManager::clipLookup = [](const std::string& name) { return audio::AudioClip::Create(name, 0.8f); };
        manager = &engine->CreateObject("GameplayManager").AddComponent<SK_GameplayManager>();
        manager->offlineMode = true;
        manager->SetEnabled(false);
        scorer = &gameplay_testing::MakeScorer("Car", readings);
        // The four values are copied while the event is running, because the pending ones are zero
        // by the time Drive returns. The event is static, so this one subscription also covers
        // scorers that a test creates later.
        _banked = SK_PlayerManager::OnDriftScoreAchieved.Subscribe([this](SK_PlayerManager& p) {
            banks.push_back({p.currentDriftPoints, p.currentDriftCoins, p.totalDriftPoints, p.totalDriftCoins});
        });
    }
    // The handler captures this fixture and the event outlives it, so it is unsubscribed first.
    // The engine goes down while the network and preferences are still installed, so components
    // being destroyed can still reach them.
    ~ScorerTest() override {
        SK_PlayerManager::OnDriftScoreAchieved.Unsubscribe(_banked);
        SK_PlayerManager::clipLookup = {};
        engine.reset();
        net::Network::Use(nullptr);
        prefs::Prefs::Use(nullptr);
    }

    // Frames of a slide (or none) at a speed; the car moves `metresPerSecond` along z meanwhile.
    void Drive(float seconds, float slip, float kmh, bool canControl = true, float metresPerSecond = 0.0f) {
        readings->Slide(slip, kmh);
        readings->canControl = canControl;
        // Rounding instead of truncating keeps counts exact: 89 * kFrame divided by kFrame may
        // come out a hair under 89, and a cast alone would then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            auto& t = scorer->transform();
            // The car is moved by hand before the frame runs, since the scripted speed does not
            // move it. At 10 m/s that is a sixth of a metre a frame.
            t.SetPosition(t.position() + Vector3{0.0f, 0.0f, metresPerSecond * kFrame});
            Frames(1);
        }
    }
    ScriptedClient& UseScriptedClient() {
        auto client = std::make_unique<ScriptedClient>();
        ScriptedClient& ref = *client;
        // Ownership passes to Network here, so the returned reference is good only until another
        // client is installed.
        net::Network::Use(std::move(client));
        return ref;
    }
    // A network view owned by another player (actor 2).
    void MakeRemoteCopy() {
        auto& view = scorer->gameObject().AddComponent<net::NetworkView>();
        view.SetOwnerActor(2);
    }
    // Finds the crash sound by name below the car's audio holder and gives null if either is
    // missing. Destruction can be deferred, so an object already marked for it counts as gone even
    // though Find still returns it.
    engine::GameObject* CrashSound() const {
        engine::Transform* holder = scorer->transform().Find(SK_CreateAudioSource::kHolderName);
        engine::Transform* sound = holder ? holder->Find("Crashed SFX") : nullptr;
        return sound && !sound->gameObject().IsDestroying() ? &sound->gameObject() : nullptr;
    }
    // Hands the scorer a made-up collision directly, without a physics step, so the impulse is
    // exactly the number given. The direction plays no part in the expectations.
    void Crash(float impulseNewtonSeconds, int layer = 0) {
        auto& wall = engine->CreateObject("Wall");
        wall.SetLayer(layer);
        engine::Collision collision;
        collision.gameObject = &wall;
        collision.impulse = Vector3{impulseNewtonSeconds, 0.0f, 0.0f};
        scorer->gameObject().SendCollisionEnter(collision);
    }

    // The field order matches the braces in the subscription of the constructor: pending points
    // and coins first, then the totals. Swapping two of them would compile and mix up the checks.
    struct Bank {
        float pendingPoints, pendingCoins, bankedPoints, bankedCoins;
    };

    core_testing::AssetFolder assets;
    std::shared_ptr<ScriptedReadings> readings = std::make_shared<ScriptedReadings>();
    SK_GameplayManager* manager = nullptr;
    SK_PlayerManager* scorer = nullptr;
    std::vector<Bank> banks;

private:
    int _banked = 0;
};

// ---------------------------------------------------------------- the drift test over frames

struct Range {
    float lo, hi;
};
// The defaults let a case leave out control and movement; a segment of three numbers is a
// controllable car standing in place with scripted slip and speed.
struct Segment {
    float seconds, slip, kmh;
    bool canControl = true;
    float metresPerSecond = 0.0f;
};
// The six ranges are listed in the order of the checks below, and the last two numbers are the
// final multiplier and how often the banking event fired.
struct DriftCase {
    const char* name;
    std::vector<Segment> segments;
    Range pendingPoints, pendingCoins, bankedPoints, bankedCoins, driftTime, distance;
    int multiplier;
    int banks;
};

TEST_F(ScorerTest, DriftTable) {
    const Range zero{0.0f, 0.0f};
    // Of 1.5 s of sliding the first second only fills the drift time, and the remaining 0.5 s
    // earns 0.5 × 200 = 100 points and 0.5 × 10 = 5 coins. A frame is worth 3.33 points and 0.17
    // coins, so the ranges leave room for one frame more.
    const Range pts100{99.0f, 104.0f}, coins5{4.9f, 5.2f};
    const std::vector<DriftCase> cases = {
        {"1.5 s of scoring from idle", {{1.5f, 0.5f, 40.0f}}, pts100, coins5, zero, zero, {1.49f, 1.51f}, zero, 1, 0},
        {"then 2 s without a slide banks it",
         {{1.5f, 0.5f, 40.0f}, {2.0f, 0.0f, 40.0f}}, zero, zero, pts100, coins5, zero, zero, 1, 1},
        {"below the drift speed nothing accrues", {{1.5f, 0.5f, 24.9f}}, zero, zero, zero, zero, zero, zero, 1, 0},
        {"a slip of -0.35 counts", {{1.5f, -0.35f, 30.0f}}, pts100, coins5, zero, zero, {1.49f, 1.51f}, zero, 1, 0},
        {"a slip of 0.349 does not", {{1.5f, 0.349f, 90.0f}}, zero, zero, zero, zero, zero, zero, 1, 0},
        {"losing control drops the drift unbanked",
         {{1.5f, 0.5f, 40.0f}, {0.1f, 0.5f, 40.0f, false}}, zero, zero, zero, zero, zero, zero, 1, 0},
        // 1000 points after 6 s, then 400 a second and 5 coins a second.
        {"a long drift reaches x2", {{7.0f, 0.5f, 40.0f}}, {1390.0f, 1420.0f}, {54.0f, 56.0f}, zero, zero,
         {2.49f, 2.51f}, zero, 2, 0},
        {"distance counts only while scoring and survives a lost control",
         {{1.5f, 0.5f, 40.0f, true, 10.0f}, {1.0f, 0.0f, 40.0f, true, 10.0f}, {0.1f, 0.5f, 40.0f, false, 10.0f}},
         zero, zero, pts100, coins5, zero, {14.8f, 15.2f}, 1, 1},
    };
    // For the x2 case: 5 s × 200 = 1000 points, then 1 s × 400 gives 1400, and coins come to 50 +
    // 5 = 55. The drift time stays at its cap of 2.5. In the distance case the expected 15 m is
    // the 1.5 s slide at 10 m/s, out of 26 m driven in total.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Totals and distance build up over a scorer's life, so every case gets a new one. The
        // recorded banks belong to the fixture and are cleared separately.
        engine::Engine::DestroyImmediate(&scorer->gameObject());
        scorer = &gameplay_testing::MakeScorer("Car", readings);
        banks.clear();
        for (const auto& s : c.segments) Drive(s.seconds, s.slip, s.kmh, s.canControl, s.metresPerSecond);

        // The small margin keeps rounding from failing a check at the edge of a range, above all
        // for the zero ranges, which have no width of their own.
        auto in = [](float v, Range r) { return v >= r.lo - 1e-4f && v <= r.hi + 1e-4f; };
        EXPECT_PRED2(in, scorer->currentDriftPoints, c.pendingPoints);
        EXPECT_PRED2(in, scorer->currentDriftCoins, c.pendingCoins);
        EXPECT_PRED2(in, scorer->totalDriftPoints, c.bankedPoints);
        EXPECT_PRED2(in, scorer->totalDriftCoins, c.bankedCoins);
        EXPECT_PRED2(in, scorer->totalDriftTime, c.driftTime);
        EXPECT_PRED2(in, scorer->totalDriftDistance, c.distance);
        EXPECT_EQ(scorer->currentMP, c.multiplier);
        EXPECT_EQ(static_cast<int>(banks.size()), c.banks);
    }
}

// The result depends on the multiplier before as well as on the points: 3000 points turn 2 into 3,
// while 4001 points leave a 2 as it is. Zero points and NaN both fall back to 1, whatever was
// reached before.
TEST_F(ScorerTest, MultiplierFollowsExactThousandsOfPendingPoints) {
    struct Case {
        float points;
        int before, after;
    };
    const Case cases[] = {
        {999.9f, 1, 1}, {1000.0f, 1, 2}, {2500.0f, 2, 2}, {3000.0f, 2, 3}, {5000.0f, 3, 4},
        {10000.0f, 4, 5}, {20000.0f, 5, 10}, {99999.0f, 10, 10},
        {4001.0f, 2, 2},  // carried across 3000 without landing on it: kept
        {0.0f, 10, 1},    {kNaN, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(SK_PlayerManager::MultiplierFor(c.points, c.before), c.after);
    }
}

TEST_F(ScorerTest, AtTheCappedTimerADriftBanksOneAndAHalfSecondsAfterItStops) {
    // Five seconds are well past the cap, so the timer is known to be 2.5 whatever the exact
    // number of frames.
    Drive(5.0f, 0.5f, 40.0f);
    ASSERT_FLOAT_EQ(scorer->totalDriftTime, 2.5f);
    const float pending = scorer->currentDriftPoints;
    // The timer runs down in real time and the drift is banked once it drops below 1. After 89
    // frames it is 2.5 - 89/60 = 1.017, still above; two more frames bring it to 0.983.
    Drive(89 * kFrame, 0.0f, 40.0f);
    EXPECT_TRUE(banks.empty()) << "timer " << scorer->totalDriftTime;
    Drive(2 * kFrame, 0.0f, 40.0f);
    ASSERT_EQ(banks.size(), 1u);
    // Equal to the value read when the slide stopped, so the frames in which the timer ran down
    // added no points.
    EXPECT_FLOAT_EQ(banks[0].pendingPoints, pending);
}

TEST_F(ScorerTest, TheBankingEventSeesThePendingValuesAddedToTheTotalsBeforeTheyAreCleared) {
    Drive(1.5f, 0.5f, 40.0f);
    const float points = scorer->currentDriftPoints, coins = scorer->currentDriftCoins;
    // The timer stands near 1.5 and needs about half a second to fall under 1, so one second is
    // enough to bank once.
    Drive(1.0f, 0.0f, 40.0f);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_FLOAT_EQ(banks[0].pendingPoints, points);
    EXPECT_FLOAT_EQ(banks[0].pendingCoins, coins);
    // Nothing was banked before, so the totals seen by the handler must equal the pending values.
    // This fixes the order: add to the totals, raise the event, then clear.
    EXPECT_FLOAT_EQ(banks[0].bankedPoints, points);
    EXPECT_FLOAT_EQ(banks[0].bankedCoins, coins);
    EXPECT_EQ(scorer->currentDriftPoints, 0.0f);
    EXPECT_EQ(scorer->currentDriftCoins, 0.0f);
    EXPECT_FLOAT_EQ(scorer->SubTotalPoints(), points);
    EXPECT_FLOAT_EQ(scorer->SubTotalCoins(), coins);
}

TEST_F(ScorerTest, ScoringNeedsCanScore) {
    scorer->canScore = false;
    Drive(2.0f, 0.5f, 40.0f);
    EXPECT_EQ(scorer->currentDriftPoints, 0.0f);
    EXPECT_EQ(scorer->totalDriftTime, 0.0f);
    // Detecting a drift does not depend on canScore. The flag holds back points and drift time,
    // but driftingNow still follows the slide.
    EXPECT_TRUE(scorer->driftingNow);
}

TEST_F(ScorerTest, GatesOfTheFrameTest) {
    // Pending values set by hand and a slide that would score if the test ran.
    struct Case {
        const char* name;
        bool online, connected, withManager;
        // Zero or more is the exact value expected; -1 is a marker that selects the check for more
        // than the starting 50.
        float pendingAfter;  // 50: untouched, 0: reset, -1: scored on
    };
    const Case cases[] = {
        {"online and not connected: untouched", true, false, true, 50.0f},
        {"online and connected: scores", true, true, true, -1.0f},
        {"offline, never connected: scores", false, false, true, -1.0f},
        {"no gameplay manager (a showroom car): reset", false, false, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient& client = UseScriptedClient();
        client.connected = client.ready = c.connected;
        manager->offlineMode = !c.online;
        // This leaves the manager pointer dangling, and the line above uses it in every pass, so
        // the case without a manager has to stay last.
        if (!c.withManager) engine::Engine::DestroyImmediate(&manager->gameObject());
        scorer->currentDriftPoints = 50.0f;
        scorer->totalDriftPoints = 7.0f;
        // Already past the drift time of 1 s, so an open gate scores from the first frames instead
        // of spending the half second on filling the timer.
        scorer->totalDriftTime = 2.0f;
        Drive(0.5f, 0.5f, 40.0f);
        if (c.pendingAfter >= 0.0f) EXPECT_EQ(scorer->currentDriftPoints, c.pendingAfter);
        else EXPECT_GT(scorer->currentDriftPoints, 50.0f);
        // Holds for the reset too: the pending 50 points vanish without being added to the banked
        // 7.
        EXPECT_EQ(scorer->totalDriftPoints, 7.0f);
    }
}

// ---------------------------------------------------------------- crashes

TEST_F(ScorerTest, CrashTable) {
    const int water = physics::Layers::NameToLayer("Water");
    struct Case {
        const char* name;
        float pending, impulse;
        int layer;
        bool clears, heard;
    };
    // Both limits are tested from either side. An impulse of 5000 counts and 4999 does not, while
    // exactly 10 pending points are cleared without a sound and 10.5 with one.
    const Case cases[] = {
        {"10 pending: cleared silently", 10.0f, 5000.0f, 0, true, false},
        {"10.5 pending: cleared and heard", 10.5f, 5000.0f, 0, true, true},
        {"impulse just under the minimum", 100.0f, 4999.0f, 0, false, false},
        {"an ignored layer", 100.0f, 90000.0f, water, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The crash sound hangs below the car, so a new car also means that no sound of an earlier
        // case can be found.
        engine::Engine::DestroyImmediate(&scorer->gameObject());
        scorer = &gameplay_testing::MakeScorer("Car", readings);
        scorer->currentDriftPoints = c.pending;
        scorer->currentDriftCoins = 3.0f;
        scorer->totalDriftTime = 2.0f;
        Crash(c.impulse, c.layer);
        EXPECT_EQ(scorer->currentDriftPoints, c.clears ? 0.0f : c.pending);
        EXPECT_EQ(scorer->totalDriftTime, c.clears ? 0.0f : 2.0f);
        EXPECT_EQ(scorer->currentDriftCoins, 3.0f);  // coins survive and bank with the next drift
        engine::GameObject* sound = CrashSound();
        ASSERT_EQ(sound != nullptr, c.heard);
        // The silent cases end here; the rest looks at the sound object itself.
        if (!sound) continue;
        auto* source = sound->GetComponent<audio::AudioSource>();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->clip());
        EXPECT_TRUE(source->clip()->name() == "Crash A" || source->clip()->name() == "Crash B");
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->volume(), 0.75f);
        EXPECT_EQ(source->spatialBlend(), 0.0f);
        EXPECT_FALSE(source->loop());
        // Slightly longer than the 0.8 s clip, so the object must have been removed by the end of
        // playback.
        Seconds(0.9f);
        EXPECT_EQ(CrashSound(), nullptr) << "removed after the clip";
    }
}

TEST_F(ScorerTest, CrashSoundsAreDrawnFromTheWholeList) {
    int a = 0, b = 0;
    // The random seed is fixed in the fixture, so the counts repeat from run to run. An even draw
    // gives about 20 of each, and more than 5 is a loose bound that still catches a clip being
    // left out.
    for (int i = 0; i < 40; ++i) {
        // Refilled in every pass because the crash clears it, and with 10 points or less the next
        // crash would be silent.
        scorer->currentDriftPoints = 100.0f;
        Crash(9000.0f);
        engine::GameObject* sound = CrashSound();
        ASSERT_NE(sound, nullptr);
        (sound->GetComponent<audio::AudioSource>()->clip()->name() == "Crash A" ? a : b)++;
        // Removed at once: CrashSound looks the object up by name and could otherwise return the
        // sound of the previous crash.
        engine::Engine::DestroyImmediate(sound);
    }
    EXPECT_GT(a, 5);
    EXPECT_GT(b, 5);
}

TEST_F(ScorerTest, WithNoCrashClipsTheResetStillHappensInSilence) {
    // Settings of the same name may already be loaded, so they are dropped before the new text is
    // written; otherwise the scorer could go on using the fixture's two clips.
    json::SettingsAssets::Clear();
    assets.Write("SK_Settings", R"({"crashedAudioClips":[]})");
    scorer->currentDriftPoints = 500.0f;
    Crash(9000.0f);
    EXPECT_EQ(scorer->currentDriftPoints, 0.0f);
    EXPECT_EQ(CrashSound(), nullptr);
}

TEST_F(ScorerTest, WithTheResetSwitchedOffACrashChangesNothing) {
    json::SettingsAssets::Clear();
    assets.Write("SK_Settings", R"({"resetDriftPointsAfterCollision":false,"crashedAudioClips":["Crash A"]})");
    scorer->currentDriftPoints = 500.0f;
    // The impulse is far above the minimum of 5000 and the points are well over 10, so the switch
    // alone is what keeps the points and the silence.
    Crash(90000.0f);
    EXPECT_EQ(scorer->currentDriftPoints, 500.0f);
    EXPECT_EQ(CrashSound(), nullptr);
}

// ---------------------------------------------------------------- remote copies and the stream

TEST_F(ScorerTest, ARemoteCopyTakesTheOwnersPointsEachStepAndIgnoresItsOwnDriftsAndCrashes) {
    // Three things make the scorer a remote copy here: a connected client in a room, a manager
    // that is not offline, and a view that belongs to another actor.
    ScriptedClient& client = UseScriptedClient();
    client.connected = client.ready = client.inRoom = true;
    manager->offlineMode = false;
    MakeRemoteCopy();
    // The n_ fields hold what last came from the owner's stream, and the step copies them over the
    // current and total points. The slide of 0.8 at 60 km/h would score on a car of one's own.
    scorer->n_currentDriftPoints = 321.0f;
    scorer->n_totalDriftPoints = 4000.0f;
    Drive(1.5f, 0.8f, 60.0f);
    EXPECT_EQ(scorer->currentDriftPoints, 321.0f);
    EXPECT_EQ(scorer->totalDriftPoints, 4000.0f);
    EXPECT_FALSE(scorer->driftingNow);
    EXPECT_EQ(scorer->totalDriftTime, 0.0f);
    // Strong enough to clear the points of a local car; here it must leave the owner's value and
    // make no sound.
    Crash(90000.0f);
    EXPECT_EQ(scorer->currentDriftPoints, 321.0f);
    EXPECT_EQ(CrashSound(), nullptr);
}

TEST_F(ScorerTest, StreamSegmentRoundTripsThroughTheWireForm) {
    // A name outside ASCII takes more bytes than characters, so a length counted in characters
    // would cut it on the way through the wire form.
    scorer->nickName = "سامر";
    scorer->currentDriftPoints = 120.5f;
    scorer->totalDriftPoints = 3400.0f;
    auto written = net::StateStream::ForWriting();
    scorer->OnPhotonSerializeView(written, {});
    // Name, pending points and total points, in that order. The hand-built streams in the tests
    // below follow the same order.
    ASSERT_EQ(written.Count(), 3u);

    auto read = net::StateStream::FromBytes(written.ToBytes());
    ASSERT_TRUE(read);
    auto& remote = gameplay_testing::MakeScorer("Remote", readings);
    remote.OnPhotonSerializeView(read.value(), {});
    EXPECT_FALSE(read->HasError());
    EXPECT_EQ(remote.nickName, "سامر");
    EXPECT_EQ(remote.n_currentDriftPoints, 120.5f);
    EXPECT_EQ(remote.n_totalDriftPoints, 3400.0f);
    EXPECT_EQ(remote.currentDriftPoints, 0.0f);  // taken over in the physics step of a remote copy only
}

TEST_F(ScorerTest, ANullNicknameReadsAsEmpty) {
    scorer->nickName = "old";
    // A null in the place of the name is not an error: it replaces the old name with an empty one,
    // and the points after it are still read.
    auto stream = net::StateStream::ForReading({net::Value(nullptr), net::Value(1.0f), net::Value(2.0f)});
    scorer->OnPhotonSerializeView(stream, {});
    EXPECT_EQ(scorer->nickName, "");
    EXPECT_EQ(scorer->n_totalDriftPoints, 2.0f);
}

TEST_F(ScorerTest, AWrongTypedValueStopsTheReadAndNothingOfTheSegmentIsTaken) {
    scorer->nickName = "old";
    scorer->n_currentDriftPoints = 5.0f;
    scorer->n_totalDriftPoints = 6.0f;
    auto stream = net::StateStream::ForReading(
        {net::Value(std::string("new")), net::Value(std::int32_t{77}), net::Value(8.0f)});
    scorer->OnPhotonSerializeView(stream, {});
    EXPECT_TRUE(stream.HasError());
    // The name was read and the integer in the place of a float was not, so the position stays at
    // 1. That the old name survives shows values are stored after the whole segment has been read.
    EXPECT_EQ(stream.Position(), 1u);
    EXPECT_EQ(scorer->nickName, "old");
    EXPECT_EQ(scorer->n_currentDriftPoints, 5.0f);
    EXPECT_EQ(scorer->n_totalDriftPoints, 6.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "drift score stream cannot be read")) << log.Dump();
}

TEST_F(ScorerTest, PointsOrNicknamesOutOfRangeFromAStreamAreRejected) {
    struct Case {
        const char* name;
        std::string nick;
        float pending, banked;
    };
    const Case cases[] = {
        {"NaN pending", "p", kNaN, 1.0f},
        {"infinite banked", "p", 1.0f, kInf},
        {"negative", "p", -1.0f, 1.0f},
        {"huge", "p", 1.0f, 2.0e9f},
        {"a nickname too long", std::string(SK_PlayerManager::kMaxNickNameBytes + 1, 'x'), 1.0f, 1.0f},
    };
    int sender = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::MessageInfo from;
        // Repeated faults of one peer are not written out again, so with a single sender the later
        // cases would find no such warning in the cleared log.
        from.senderActor = ++sender; // each peer's first fault is logged in full
        scorer->nickName = "kept";
        scorer->n_currentDriftPoints = 5.0f;
        scorer->n_totalDriftPoints = 6.0f;
        log.Clear();
        auto stream = net::StateStream::ForReading({net::Value(c.nick), net::Value(c.pending), net::Value(c.banked)});
        scorer->OnPhotonSerializeView(stream, from);
        EXPECT_EQ(scorer->nickName, "kept");
        EXPECT_EQ(scorer->n_currentDriftPoints, 5.0f);
        EXPECT_EQ(scorer->n_totalDriftPoints, 6.0f);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "from the stream ignored")) << log.Dump();
    }
    // Both limits are inclusive: a name of exactly the maximum length, zero points and exactly the
    // maximum number of points are accepted.
    auto ok = net::StateStream::ForReading(
        {net::Value(std::string(SK_PlayerManager::kMaxNickNameBytes, 'x')), net::Value(0.0f),
         net::Value(SK_PlayerManager::kMaxStreamPoints)});
    scorer->OnPhotonSerializeView(ok, {});
    EXPECT_EQ(scorer->n_totalDriftPoints, SK_PlayerManager::kMaxStreamPoints);
}

TEST_F(ScorerTest, APeerThatSendsBadPointsEveryTickIsLoggedOnceAndThenCounted) {
    auto tick = [&](int sender, float pending) {
        net::MessageInfo from;
        from.senderActor = sender;
        auto stream = net::StateStream::ForReading({net::Value(std::string("p")), net::Value(pending), net::Value(1.0f)});
        scorer->OnPhotonSerializeView(stream, from);
    };
    // Counts the warnings that contain the text; other levels are left out, and a comparison that
    // holds adds 1.
    auto warnings = [&](const std::string& text) {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == LogLevel::Warning && line.text.find(text) != std::string::npos;
        return n;
    };
    log.Clear();
    for (int i = 0; i < 100; ++i) tick(4, kNaN); // two seconds of ticks
    EXPECT_EQ(warnings("from the stream ignored"), 1) << log.Dump();
    EXPECT_EQ(warnings("rejected 10 times"), 1) << log.Dump();
    EXPECT_EQ(warnings("rejected 100 times"), 1) << log.Dump();
    // A hundred rejections leave three lines: the first in full, then a count at 10 and another at
    // 100.
    EXPECT_EQ(log.lines().size(), 3u) << log.Dump();
    // Another peer, or another fault of the same peer, is news.
    tick(5, kNaN);
    EXPECT_EQ(warnings("from the stream ignored"), 2) << log.Dump();
    auto wrongType = net::StateStream::ForReading({net::Value(std::int32_t{1})});
    net::MessageInfo from;
    from.senderActor = 4;
    scorer->OnPhotonSerializeView(wrongType, from);
    EXPECT_EQ(warnings("cannot be read"), 1) << log.Dump();
    // Good values are still taken between the bad ones.
    tick(4, 12.0f);
    // Peer 4 has more than a hundred rejections by now, yet its valid value is stored: the count
    // limits logging, not what is accepted.
    EXPECT_EQ(scorer->n_currentDriftPoints, 12.0f);
}

// ---------------------------------------------------------------- the assist forces

// Assist pushes on a free body (no gravity, no drag) with scripted readings, for one second.
class AssistTest : public testing_support::EngineTest {
protected:
    AssistTest() { assets.Write("SK_Settings", kSettings); }
    ~AssistTest() override {
        // The engine goes first so that bodies and colliders are destroyed while the physics world
        // they belong to still exists.
        engine.reset();
        world.reset();
    }
    core_testing::AssetFolder assets;
    std::unique_ptr<physics::PhysicsWorld> world = std::make_unique<physics::PhysicsWorld>();
};

TEST_F(AssistTest, TorqueAndForcesFollowSteeringSlipAndDirection) {
    struct Case {
        const char* name;
        float steer;
        int direction;
        float sideways, forward;
        float yawRate;       // rad/s after 1 s
        Vector3 velocity;    // m/s after 1 s, mass 1000 kg
    };
    const Case cases[] = {
        {"full right lock turns at 0.5 rad/s²", 1.0f, 1, 0.0f, 0.0f, 0.5f, {}},
        {"in reverse the turn flips", 1.0f, -1, 0.0f, 0.0f, -0.5f, {}},
        // forward 2500 × 0.25 × min(2.5, 1) = 625 N, sideways 750 × 0.25 = 187.5 N
        {"a slide pushes forward and to the side", 0.0f, 1, 0.5f, 0.5f, 0.0f, {0.1875f, 0.0f, 0.625f}},
        {"a slide to the left pushes left", 0.0f, 1, -0.5f, 0.5f, 0.0f, {-0.1875f, 0.0f, 0.625f}},
        {"reversing flips both pushes", 0.0f, -1, 0.5f, 0.5f, 0.0f, {-0.1875f, 0.0f, -0.625f}},
        // min(10 × 0.01, 1) = 0.1: a rolling wheel gives a tenth of the forward push
        {"little wheel spin, little forward push", 0.0f, 1, 0.5f, 0.1f, 0.0f, {0.1875f, 0.0f, 0.0625f}},
    };
    // With a mass of 1000 kg and one second of pushing, the speed in m/s is the force in newtons
    // divided by 1000: 625 N gives 0.625 and 187.5 N gives 0.1875. The turn is an acceleration, so
    // 0.5 rad/s² gives 0.5 rad/s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& car = engine->CreateObject("Car");
        // Kept inactive while it is put together, so that the scorer starts with the scripted
        // readings and the finished body.
        car.SetActive(false);
        auto& body = car.AddComponent<physics::Rigidbody>(1000.0f);
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        body.SetMaxAngularVelocity(50.0f);
        car.AddComponent<physics::BoxCollider>(Vector3{}, Vector3{2.0f, 1.0f, 4.0f});
        auto& scorer = car.AddComponent<SK_PlayerManager>();
        // Leaves out the extra assister box, so the body keeps the one collider added above.
        scorer.useDriftAssister = false;
        auto readings = std::make_shared<ScriptedReadings>();
        readings->steer = c.steer;
        readings->direction = c.direction;
        // Two sideways slips come first, then two forward ones. Both rear wheels get the same
        // values, which keeps the expected force independent of how they differ.
        readings->slips = {c.sideways, c.sideways, c.forward, c.forward};
        scorer.SetCarReadings(readings);
        car.SetActive(true);
        Seconds(1.0f);
        EXPECT_NEAR(body.angularVelocity().y, c.yawRate, 0.02f);
        EXPECT_NEAR(body.velocity().x, c.velocity.x, 0.01f);
        EXPECT_NEAR(body.velocity().z, c.velocity.z, 0.01f);
        // The next car is created at the same place and would collide with this one if it were
        // still there.
        engine::Engine::DestroyImmediate(&car);
    }
}

TEST_F(AssistTest, WithoutARearAxleOnlyTheSteeringTorqueIsLeft) {
    ScriptedReadings readings;
    readings.hasRearAxle = false;
    readings.slips = {0.9f, 0.9f, 0.9f, 0.9f};
    readings.steer = -0.5f;
    // Computed straight from the readings, without a body or a step. The large slips are ignored
    // because there is no rear axle, and the steering gives -0.5 × 0.5 = -0.25.
    const auto assist = SK_PlayerManager::ComputeAssist(readings);
    EXPECT_FLOAT_EQ(assist.yawAcceleration, -0.25f);
    EXPECT_EQ(assist.forwardForce, 0.0f);
    EXPECT_EQ(assist.sidewaysForce, 0.0f);
}

// ---------------------------------------------------------------- on a real car

class RealCarTest : public carkit_test::CarTest {
protected:
    RealCarTest() {
        assets.Write("SK_Settings", kSettings);
        prefs::Prefs::Use(std::make_unique<prefs::MemoryPreferenceStore>());
        net::Network::Use(nullptr);
        auto& m = engine->CreateObject("GameplayManager").AddComponent<SK_GameplayManager>();
        m.offlineMode = true;
        m.SetEnabled(false);
        // Scene data: the assister box under the car is not meant to touch the road.
        physics::Layers::IgnoreLayerCollision(physics::Layers::AddLayer("SK_DriftAssister"), 0);
    }
    ~RealCarTest() override {
        // The added layer and the ignored pair are static state that would otherwise carry over
        // into the next test.
        physics::Layers::Reset();
        prefs::Prefs::Use(nullptr);
    }
    SK_PlayerManager& MakeScoredCar() {
        carkit::CarTuning tuning;
        // Deliberately different from 0.1, so the check on the wheels can pass only if the scorer
        // has overwritten the tuning.
        tuning.forceAppPointDistance = 0.3f;  // the scorer sets 0.1
        carkit::CarController& car = MakeCar(tuning);
        return car.gameObject().AddComponent<SK_PlayerManager>();
    }
    core_testing::AssetFolder assets;
};

TEST_F(RealCarTest, CreationSetsTheWheelsForcePointAndAddsTheDriftAssister) {
    SK_PlayerManager& scorer = MakeScoredCar();
    for (carkit::WheelCollider* wheel : scorer.CarController()->AllWheels())
        EXPECT_FLOAT_EQ(wheel->forceAppPointDistance, 0.1f);
    engine::Transform* assister = scorer.transform().Find("Drift Assister");
    ASSERT_NE(assister, nullptr);
    EXPECT_EQ(assister->gameObject().layer(), physics::Layers::NameToLayer("SK_DriftAssister"));
    EXPECT_EQ(assister->localPosition(), (Vector3{0.0f, 0.0f, 1.75f}));
    auto* box = assister->gameObject().GetComponent<physics::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), (Vector3{1.5f, 0.5f, 1.5f}));
}

// The readings keep the car's controller between calls; one that starts being destroyed is let go
// at once, as a fresh look at the car would not find it.
TEST_F(RealCarTest, TheReadingsLetGoOfAControllerBeingDestroyed) {
    SK_PlayerManager& scorer = MakeScoredCar();
    carkit::CarController& car = *scorer.CarController();
    // Set so that CanControl answers true before the destruction; the later false can then come
    // only from letting go of the controller.
    car.canControl = true;
    const auto readings = SK_PlayerManager::ControllerReadingsOf(scorer.gameObject());
    SK_PlayerManager::RearAxleSlips slips;
    EXPECT_TRUE(readings->CanControl());
    EXPECT_TRUE(readings->RearAxle(slips));
    // The destruction is deferred, so the controller still exists during the next four checks. The
    // readings must answer from its destroying state: no control, no rear axle, forward direction
    // and no steering.
    engine::Engine::Destroy(&car);
    EXPECT_FALSE(readings->CanControl());
    EXPECT_FALSE(readings->RearAxle(slips));
    EXPECT_EQ(readings->Direction(), 1);
    EXPECT_EQ(readings->SteerInput(), 0.0f);
}

TEST_F(RealCarTest, ACarAtRestGetsNoAssistPushAndStaysPut) {
    SK_PlayerManager& scorer = MakeScoredCar();
    // The car first settles on its suspension; the position is taken after that, so sinking onto
    // the wheels does not count as moving.
    Seconds(1.0f);
    const Vector3 settled = scorer.transform().position();
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const auto assist = SK_PlayerManager::ComputeAssist(scorer.Readings());
        // Without steering the turn is exactly zero, while the forces come from simulated wheel
        // slips and may keep a tiny remainder.
        ASSERT_EQ(assist.yawAcceleration, 0.0f);
        ASSERT_LT(std::abs(assist.forwardForce), 1e-3f);
        ASSERT_LT(std::abs(assist.sidewaysForce), 1e-3f);
    }
    EXPECT_LT(Vector3::Distance(settled, scorer.transform().position()), 0.01f);
    EXPECT_EQ(scorer.SubTotalPoints(), 0.0f);
}

TEST_F(RealCarTest, AHandbrakeSlideAtSixtyScoresPoints) {
    SK_PlayerManager& scorer = MakeScoredCar();
    carkit::CarController& car = *scorer.CarController();
    ASSERT_LT(AccelerateTo(car, 60.0f), 20.0f);
    // Drops what accelerating left in the driver's inputs before the handbrake, full steering and
    // a little throttle start the slide.
    driver->inputs = {};
    driver->inputs.handbrakeInput = 1.0f;
    driver->inputs.steerInput = 1.0f;
    driver->inputs.throttleInput = 0.3f;
    bool drifted = false;
    // The stop condition is always false, so the run takes the full 4 s. The drift is remembered
    // along the way because it may be over by the last step.
    RunUntil([] { return false; }, 4.0f, [&] { drifted = drifted || scorer.driftingNow; });
    EXPECT_TRUE(drifted);
    EXPECT_GT(scorer.SubTotalPoints(), 0.0f);
    EXPECT_GT(scorer.totalDriftDistance, 0.0f);
}

} // namespace
