/*
 * Two cars in one process stand for the two ends of a network game: the local actor's car writes a
 * tick, and a second car, held by actor 2, reads it. A tick is one flat list of values made of the
 * sync's, the scorer's and the customizer's segments in that order, so the tests spoil a value by
 * its index and look at which components still took their part. The motion tests go round the
 * view: they write a State, hand it to the copy's OnSerializeView and step the engine to see how
 * the car moves.
 */
#include "online/VHX_PhotonSync.h"

#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/VehicleLights.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "tests/online/OnlineTest.h"
#include "vehicle/VHX_Customizer.h"

#include <gtest/gtest.h>

#include <limits>

namespace online_test {
namespace {

using net::Value;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kOther = 2;

// Both cars live in the same scene, so a test can compare what one wrote with what the other took
// without a network between them.
class PhotonSyncTest : public OnlineTest {
protected:
    void SetUp() override {
        LoadGameplayScene();  // the ground to stand on
        owner = &Car(kLocalActor, 0, {50, 0.5f, 50});
        copy = &Car(kOther, 2001, {80, 0.5f, 50});
        Frames(3);  // past the customizer's delayed start
    }
    // Dereferenced without a check, as in View below: the car passed in must carry the component.
    VHX_PhotonSync& Sync(engine::GameObject& car) { return *car.GetComponent<VHX_PhotonSync>(); }
    net::NetworkView& View(engine::GameObject& car) { return *car.GetComponent<net::NetworkView>(); }
    // The owner's car with something of everything set.
    std::vector<Value> DressedTick() {
        // The values double as markers. Later tests tell whether the copy took a segment by
        // looking for 1234 points or a z velocity of 4, so changing them here means changing those
        // checks too.
        auto& scorer = *owner->GetComponent<SK_PlayerManager>();
        scorer.nickName = "Rasha";
        scorer.totalDriftPoints = 1234.0f;
        scorer.currentDriftPoints = 56.0f;
        auto* controller = owner->GetComponent<carkit::CarController>();
        controller->lights()->lowBeamHeadLightsOn = true;
        controller->lights()->indicatorsLeft = true;
        controller->gearbox.gearState = carkit::GearState::Reverse;
        owner->GetComponent<physics::Rigidbody>()->SetVelocity({3, 0, 4});
        // The view gathers the values of all its observed components into one list; the slot
        // numbers used further down are indexes into it.
        return WriteTick(View(*owner));
    }

    engine::GameObject* owner = nullptr;
    engine::GameObject* copy = nullptr;
};

TEST_F(PhotonSyncTest, CarStreamHoldsSyncThenScorerThenCustomizer) {
    // The order matters as much as the set: segments follow each other in the stream without
    // names, so reader and writer must go through the components alike.
    const auto observed = View(*owner).ObservedComponents();
    ASSERT_EQ(observed.size(), 3u);
    EXPECT_NE(dynamic_cast<VHX_PhotonSync*>(observed[0]), nullptr);
    EXPECT_NE(dynamic_cast<SK_PlayerManager*>(observed[1]), nullptr);
    EXPECT_NE(dynamic_cast<VHX_Customizer*>(observed[2]), nullptr);
    EXPECT_EQ(View(*owner).synchronization, net::SyncMode::Unreliable);
}

TEST_F(PhotonSyncTest, WholeCarRoundTripsThroughTheWire) {
    const std::vector<Value> tick = DressedTick();
    // Going through bytes and back shows that the type of a value survives encoding as well, since
    // the readers refuse a value of the wrong type.
    auto decoded = net::StateStream::FromBytes(net::StateStream::ForReading(tick).ToBytes());
    ASSERT_TRUE(decoded);
    ReadTick(View(*copy), decoded->Values(), kOther);

    const VHX_PhotonSync& sync = Sync(*copy);
    ASSERT_TRUE(sync.stateReceived);
    EXPECT_EQ(sync.received.position, owner->transform().position());
    EXPECT_FLOAT_EQ(sync.received.velocity.z, 4.0f);
    EXPECT_TRUE(sync.received.lowBeamHeadLightsOn);
    EXPECT_TRUE(sync.received.indicatorsLeft);
    // Code 2 is Reverse, the gear state that DressedTick puts on the owner.
    EXPECT_EQ(sync.received.gearStateIndex, 2);
    const auto& scorer = *copy->GetComponent<SK_PlayerManager>();
    EXPECT_EQ(scorer.nickName, "Rasha");
    // The owner's points arrive in the n_ fields of the copy's scorer, while the nickname lands in
    // the field it was written from.
    EXPECT_FLOAT_EQ(scorer.n_totalDriftPoints, 1234.0f);
    EXPECT_FLOAT_EQ(scorer.n_currentDriftPoints, 56.0f);
}

TEST_F(PhotonSyncTest, GearStateCodes) {
    using carkit::GearState;
    EXPECT_EQ(VHX_PhotonSync::GearStateCode(GearState::Drive), 1);
    EXPECT_EQ(VHX_PhotonSync::GearStateCode(GearState::Reverse), 2);
    EXPECT_EQ(VHX_PhotonSync::GearStateCode(GearState::Neutral), 3);
    EXPECT_EQ(VHX_PhotonSync::GearStateCode(GearState::Park), 4);
    // Park is the answer for its own code 4 and for codes that no gear state has, so a bad number
    // from a peer still gives a valid state.
    for (int code : {0, 4, 5, -1}) EXPECT_EQ(VHX_PhotonSync::GearStateFromCode(code), GearState::Park) << code;
    EXPECT_EQ(VHX_PhotonSync::GearStateFromCode(3), GearState::Neutral);
}

// A corrupted tick: what the copy's sync and scorer take of it.
struct Corruption {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::size_t slot;  // index in the whole tick
    Value value;
    // True if the sync's whole segment is accepted, which shows as stateReceived turning true on a
    // copy that had no state before.
    bool syncTakes;
    bool scorerTakes;
    // Text the log must hold at warning level after the read. It tells a stream stopped by a wrong
    // type ("not read") from a segment refused for its values.
    const char* warning;
};

// Adds only the table row to the fixture, so a fresh pair of cars is set up for each row and no
// earlier tick can hide a refusal.
class CarStreamCorruption : public PhotonSyncTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(CarStreamCorruption, NeverShiftsALaterSegment) {
    const Corruption& c = GetParam();
    std::vector<Value> tick = DressedTick();
    // Writing past the end of the vector would be undefined, so a slot beyond the tick ends the
    // test here.
    ASSERT_LT(c.slot, tick.size());
    tick[c.slot] = c.value;
    // Kept from before the read: a refused segment must leave the received position as it was,
    // even when the faulty value comes after the position, as a bad velocity does.
    const engine::Vector3 before = Sync(*copy).received.position;
    ReadTick(View(*copy), tick, kOther);

    const VHX_PhotonSync& sync = Sync(*copy);
    EXPECT_EQ(sync.stateReceived, c.syncTakes);
    if (!c.syncTakes) {
        EXPECT_EQ(sync.received.position, before);
    }
    const auto& scorer = *copy->GetComponent<SK_PlayerManager>();
    // An exact 1234 also rules out a shifted read, in which the scorer would pick up a
    // neighbouring value in place of its points.
    EXPECT_EQ(scorer.n_totalDriftPoints == 1234.0f, c.scorerTakes);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning)) << c.warning;
}

// The sync's segment comes first and fills the slots from 0, so its length is the index of the
// scorer's first value.
constexpr std::size_t kScorerStart = VHX_PhotonSync::kSegmentValues;

// Slots below kScorerStart belong to the sync. NaN, infinity and finite values too large are
// separate rows because a range check can catch one and miss another. OverflowingVelocity has
// finite parts, but 3e38 is close to float's largest value of about 3.4e38, so its square is
// infinite and so is a length worked out from it. LongRotation at 1.6 lies just past the 1.5 that
// the limits test accepts.
INSTANTIATE_TEST_SUITE_P(
    Table, CarStreamCorruption,
    ::testing::Values(
        // A wrong type stops the stream: nothing after it is read, so nothing is shifted.
        Corruption{"InputAsInt", 0, Value{std::int32_t{1}}, false, false, "not read"},
        Corruption{"GearAsFloat", 7, Value{1.0f}, false, false, "not read"},
        Corruption{"PoseAsString", 20, Value{std::string("x")}, false, false, "not read"},
        // A value out of range refuses the sync's segment; the scorer's is read in its place.
        Corruption{"NaNThrottle", 0, Value{kNaN}, false, true, "input is out of range"},
        Corruption{"SteerBeyondLock", 2, Value{7.0f}, false, true, "input is out of range"},
        Corruption{"NegativeRPM", 6, Value{-5.0f}, false, true, "rpm is out of range"},
        Corruption{"HugeGear", 7, Value{std::int32_t{900}}, false, true, "gear is out of range"},
        Corruption{"DirectionZero", 11, Value{std::int32_t{0}}, false, true, "direction is out of range"},
        Corruption{"FarPosition", 20, Value{engine::Vector3{1e9f, 0, 0}}, false, true, "position is out of range"},
        Corruption{"NaNPosition", 20, Value{engine::Vector3{kNaN, 0, 0}}, false, true, "position is out of range"},
        Corruption{"ZeroRotation", 21, Value{engine::Quaternion{0, 0, 0, 0}}, false, true, "rotation is out of range"},
        Corruption{"FastVelocity", 22, Value{engine::Vector3{0, 0, 9000}}, false, true, "velocity is out of range"},
        Corruption{"InfiniteBrake", 1, Value{kInf}, false, true, "input is out of range"},
        Corruption{"InfiniteRPM", 6, Value{kInf}, false, true, "rpm is out of range"},
        Corruption{"GearBelowReverse", 7, Value{std::int32_t{-2}}, false, true, "gear is out of range"},
        Corruption{"HugeDifferential", 14, Value{-2.0e6f}, false, true, "differential is out of range"},
        Corruption{"NaNDifferential", 13, Value{kNaN}, false, true, "differential is out of range"},
        Corruption{"InfinitePosition", 20, Value{engine::Vector3{0, -kInf, 0}}, false, true, "position is out of range"},
        Corruption{"NaNRotation", 21, Value{engine::Quaternion{0, kNaN, 0, 1}}, false, true, "rotation is out of range"},
        Corruption{"LongRotation", 21, Value{engine::Quaternion{0, 0, 0, 1.6f}}, false, true, "rotation is out of range"},
        Corruption{"InfiniteVelocity", 22, Value{engine::Vector3{kInf, 0, 0}}, false, true, "velocity is out of range"},
        Corruption{"OverflowingVelocity", 22, Value{engine::Vector3{3e38f, 3e38f, 0}}, false, true, "velocity is out of range"},
        Corruption{"FastSpin", 23, Value{engine::Vector3{0, 201, 0}}, false, true, "angular velocity is out of range"},
        Corruption{"NaNSpin", 23, Value{engine::Vector3{0, 0, kNaN}}, false, true, "angular velocity is out of range"},
        // A fault in the scorer's segment leaves the sync's values in place.
        Corruption{"ScorerPointsNaN", kScorerStart + 2, Value{kNaN}, true, false, "drift points out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scorer writes three values, the last being the banked points at offset 2. The 3 is written
// by hand, so it must follow any change to that segment; the size check in the wrong-type test
// catches a mismatch.
constexpr std::size_t kCustomizerStart = kScorerStart + 3;

// Values at the edge of what a peer may send are taken, each in a tick of its own.
TEST_F(PhotonSyncTest, ValuesAtTheirLimitsAreTaken) {
    // The counterpart of the corruption table: these must pass where their neighbours there fail.
    // A rotation of length 0.5 or 1.5 is taken though neither is a unit quaternion, and a position
    // 1e5 out on each axis is taken where 1e9 is refused.
    const struct {
        const char* name;
        std::size_t slot;
        Value value;
    } cases[] = {
        {"full throttle", 0, 1.0f},
        {"full lock left", 2, -1.0f},
        {"no rpm", 6, 0.0f},
        {"the highest rpm", 6, VHX_PhotonSync::kMaxRPM},
        {"reverse gear", 7, std::int32_t{-1}},
        {"the highest gear", 7, VHX_PhotonSync::kMaxGear},
        {"backwards", 11, std::int32_t{-1}},
        {"the most torque", 13, -VHX_PhotonSync::kMaxDifferentialTorque},
        {"the far corner", 20, engine::Vector3{1e5f, -1e5f, 1e5f}},
        {"a short rotation", 21, engine::Quaternion{0, 0, 0, 0.5f}},
        {"a long rotation", 21, engine::Quaternion{0, 0, 0, 1.5f}},
        {"the top speed", 22, engine::Vector3{0, 0, VHX_PhotonSync::kMaxSpeedMetresPerSecond}},
        {"the fastest spin", 23, engine::Vector3{0, -VHX_PhotonSync::kMaxAngularRadiansPerSecond, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so only one value is at its limit and a failure points to that
        // value.
        std::vector<Value> tick = DressedTick();
        tick[c.slot] = c.value;
        // The copy is shared by all the cases. Without this reset the first accepted tick would
        // leave the flag true and the later cases could not fail.
        Sync(*copy).stateReceived = false;
        ReadTick(View(*copy), tick, kOther);
        EXPECT_TRUE(Sync(*copy).stateReceived);
    }
    // The log gathers over the whole loop, so one check at the end covers every case and the
    // scorer's and customizer's segments too.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "out of range"));
}

// A value of another type than `v`, for the wrong-type table.
Value OtherType(const Value& v) {
    // None of the three answers has the type that led to it: a float gives an integer, a Vector3
    // gives a quaternion, and whatever is left, which cannot be a float, gives a float.
    if (std::holds_alternative<float>(v)) return std::int32_t{1};
    if (std::holds_alternative<engine::Vector3>(v)) return engine::Quaternion::identity();
    return 1.0f;
}

// What a copy takes of a whole-car tick on the wire: each segment reads in full or not at all, and a
// wrong type ends the message there.
TEST_F(PhotonSyncTest, AWrongTypeAnywhereKeepsTheSegmentsBeforeItAndReadsNoneAfter) {
    const std::vector<Value> dressed = DressedTick();
    // Pins the layout the offsets below rely on. If a component writes one value more or less, the
    // test stops here instead of spoiling the wrong slot.
    ASSERT_EQ(dressed.size(), kCustomizerStart + VHX_Customizer::kSegmentValues);
    // A tick that differs from the dressed one in each segment, read before each corrupted one.
    std::vector<Value> earlier = dressed;
    // One marker for each segment: velocity 1 against 4, points 99 against 1234, and a red of 0.5
    // against the dressed car's own. After a read, each shows which of the two ticks its component
    // last took.
    earlier[22] = engine::Vector3{0, 0, 1};    // velocity
    earlier[kScorerStart + 2] = 99.0f;         // banked points
    earlier[kCustomizerStart + 6] = 0.5f;      // paint red
    const auto& sync = Sync(*copy);
    const auto& scorer = *copy->GetComponent<SK_PlayerManager>();
    // Index 2 is the customizer's place in the observed order that the first test checks.
    auto& customizer = *dynamic_cast<VHX_Customizer*>(View(*copy).ObservedComponents().at(2));
    // Takes a tick the way a message comes in: to bytes, back to a stream, then through the view.
    // The ASSERT inside leaves only this lambda, not the test, so after a failed decode the checks
    // that follow still run.
    auto readBytes = [&](const std::vector<Value>& tick) {
        auto stream = net::StateStream::FromBytes(net::StateStream::ForReading(tick).ToBytes());
        ASSERT_TRUE(stream) << stream.error();
        View(*copy).SerializeState(stream.value(), {kOther, 0, 2001});
    };
    // Each slot is spoiled in turn. A fault at slot 0 keeps all three components on the earlier
    // tick; at kScorerStart the sync has moved on to 4 while the points stay at 99; from
    // kCustomizerStart both have moved on and only the paint stays.
    for (std::size_t slot = 0; slot < dressed.size(); ++slot) {
        SCOPED_TRACE(testing::Message() << "value " << slot + 1);
        // Puts all three components back on the earlier tick, so that what the previous slot let
        // through cannot count for this one.
        readBytes(earlier);
        ASSERT_FLOAT_EQ(sync.received.velocity.z, 1.0f);
        ASSERT_FLOAT_EQ(scorer.n_totalDriftPoints, 99.0f);
        ASSERT_FLOAT_EQ(customizer.GetLoadout().paint.r, 0.5f);
        std::vector<Value> tick = dressed;
        tick[slot] = OtherType(tick[slot]);
        readBytes(tick);
        EXPECT_EQ(sync.received.velocity.z == 4.0f, slot >= kScorerStart);
        EXPECT_EQ(scorer.n_totalDriftPoints == 1234.0f, slot >= kCustomizerStart);
        // The paint never changes in this loop: the spoiled value lies either before the
        // customizer's segment or within it, and both keep the segment from being taken.
        EXPECT_FLOAT_EQ(customizer.GetLoadout().paint.r, 0.5f);
    }
    // The dressed tick itself is taken whole.
    readBytes(dressed);
    EXPECT_FLOAT_EQ(sync.received.velocity.z, 4.0f);
    EXPECT_FLOAT_EQ(scorer.n_totalDriftPoints, 1234.0f);
    // Also shows that the dressed car's red is not 0.5 itself, without which the paint check in
    // the loop would prove nothing.
    EXPECT_NE(customizer.GetLoadout().paint.r, 0.5f);
}

TEST_F(PhotonSyncTest, CopySnapsFromFifteenMetresAndSmoothsBelow) {
    struct Case {
        float gap;
        bool snaps;
    };
    // The first two gaps lie on either side of the limit and show that 15 m itself already snaps.
    for (const Case c : {Case{14.9f, false}, Case{15.0f, true}, Case{40.0f, true}}) {
        SCOPED_TRACE(c.gap);
        // Read again for each case because the copy has moved in the case before; the gap must be
        // measured from where it stands now.
        const engine::Vector3 start = copy->transform().position();
        VHX_PhotonSync::State s;
        s.position = start + engine::Vector3{c.gap, 0, 0};
        auto stream = net::StateStream::ForWriting();
        VHX_PhotonSync::WriteState(stream, s);
        auto reader = stream.ToReader();
        Sync(*copy).OnSerializeView(reader, {kOther, 0, 2001});
        // One frame as long as one fixed step, so the copy has a single step in which to move.
        engine->StepFrames(1, engine::Time::fixedDeltaTime());
        // For the 14.9 m gap the smoothed move is 14.9 * 0.06 = 0.894 m, far from the full 14.9 m
        // a snap would give, so the tolerance of 0.05 m cannot confuse the two.
        const float moved = copy->transform().position().x - start.x;
        // One step of 0.02 s closes 6 % of the gap.
        if (c.snaps) EXPECT_NEAR(moved, c.gap, 1e-3f);
        else EXPECT_NEAR(moved, c.gap * 0.06f, 0.05f);
    }
}

// No tick is sent, so the copy must not act on whatever pose its received state starts with. Only
// x and z are compared, so settling up or down on the ground does not count as moving.
TEST_F(PhotonSyncTest, CopyStaysPutBeforeTheFirstState) {
    const engine::Vector3 spawned = copy->transform().position();
    Frames(30);
    const engine::Vector3 now = copy->transform().position();
    EXPECT_NEAR(now.x, spawned.x, 0.05f);
    EXPECT_NEAR(now.z, spawned.z, 0.05f);
}

TEST_F(PhotonSyncTest, CopyIsDrivenByTheReceivedInputsAndLights) {
    VHX_PhotonSync::State s;
    // Its own position, so that the copy has no gap to close and only the inputs and lights
    // change.
    s.position = copy->transform().position();
    s.gasInput = 0.7f;
    s.steerInput = -0.4f;
    s.engineRPM = 4200.0f;
    s.gear = 2;
    s.gearStateIndex = 1;
    s.indicatorsAll = true;
    s.direction = -1;
    auto stream = net::StateStream::ForWriting();
    VHX_PhotonSync::WriteState(stream, s);
    auto reader = stream.ToReader();
    Sync(*copy).OnSerializeView(reader, {kOther, 0, 2001});
    engine->StepFrames(2, engine::Time::fixedDeltaTime());  // the car takes the override at its next step
    const auto& car = *copy->GetComponent<carkit::CarController>();
    EXPECT_TRUE(car.externalControl);
    EXPECT_TRUE(car.overrideInputs());
    EXPECT_FLOAT_EQ(car.inputs().throttleInput, 0.7f);
    // Direction is carried as a value of its own and not worked out from the gear state: -1
    // arrives here together with the code for Drive.
    EXPECT_EQ(car.direction(), -1);
    EXPECT_EQ(car.gearbox.gearState, carkit::GearState::Drive);
    EXPECT_TRUE(car.lights()->indicatorsAll);
    // The owner's own car stays under its driver.
    EXPECT_FALSE(owner->GetComponent<carkit::CarController>()->externalControl);
}

TEST_F(PhotonSyncTest, ForgedCollisionArgumentsAreRefused) {
    auto* body = copy->GetComponent<physics::Rigidbody>();
    const engine::Vector3 before = body->velocity();
    // The call names the copy by its id 2001 and comes from the actor that holds it, so the NaN
    // vector is the only thing left to refuse it for.
    client->Deliver(kOther, 2001, VHX_PhotonSync::kSyncCollisionCall,
                    {std::int32_t{2001}, engine::Vector3{kNaN, 0, 0}});
    // Exact equality holds because no frame runs between the two readings, so physics has had no
    // chance to change the velocity.
    EXPECT_EQ(body->velocity(), before);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "bad arguments"));
}

// The owner drives at 12 m/s; its ticks reach the copy 100 ms late and one in four is lost.
TEST_F(PhotonSyncTest, PoseFollowsUnderLatencyAndLoss) {
    // Down the plaza's open side, clear of the walls and the other cars.
    const engine::Vector3 velocity{0.0f, 0.0f, 12.0f};
    // Must come before origin is read, since the whole path is laid out from there. At 12 m/s the
    // 300 steps of 0.02 s cover about 72 m, from z = -90 to about -18.
    copy->GetComponent<carkit::CarController>()->Teleport({80.0f, copy->transform().position().y, -90.0f},
                                                         engine::Quaternion::identity());
    const engine::Vector3 origin = copy->transform().position();
    const float dt = engine::Time::fixedDeltaTime();
    // Five steps of 0.02 s make the 100 ms.
    const int latencySteps = 5;
    // Pairs of the step at which a tick is due and its values. The delay is the same for all, so
    // the list stays in order of arrival and only its front needs looking at.
    std::vector<std::pair<int, std::vector<Value>>> inFlight;
    float worst = 0.0f;
    for (int step = 0; step < 300; ++step) {
        VHX_PhotonSync::State s;
        // Worked out from the step number instead of added up step by step, so rounding errors do
        // not pile up in the path the copy is measured against.
        s.position = origin + velocity * (step * dt);
        s.velocity = velocity;
        s.gearStateIndex = 1;
        s.engineRunning = true;
        s.engineRPM = 3000.0f;
        s.gear = 2;
        // Steps 3, 7, 11 and so on are lost. The longest wait between two arrivals is therefore
        // two steps, or 40 ms.
        if (step % 4 != 3) {
            auto stream = net::StateStream::ForWriting();
            VHX_PhotonSync::WriteState(stream, s);
            inFlight.emplace_back(step + latencySteps, stream.Values());
        }
        // Delivered before the engine steps, so a tick due now already counts in this step. The
        // tick of step 0 arrives at step 5; until then the copy has no state to follow.
        while (!inFlight.empty() && inFlight.front().first <= step) {
            auto reader = net::StateStream::ForReading(inFlight.front().second);
            Sync(*copy).OnSerializeView(reader, {kOther, 0, 2001});
            inFlight.erase(inFlight.begin());
        }
        engine->StepFrames(1, dt);
        // Compared with where the owner is now, not with the late tick the copy last read. The
        // steps up to 100 are left out to give the copy time to get up to speed from standing.
        if (step > 100) worst = std::max(worst, engine::Vector3::Distance(copy->transform().position(), s.position));
    }
    // 100 ms behind at 12 m/s is 1.2 m; the extrapolation by velocity brings it well under that.
    EXPECT_LT(worst, 1.0f);
}

} // namespace
} // namespace online_test
