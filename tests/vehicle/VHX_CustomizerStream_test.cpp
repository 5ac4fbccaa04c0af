/*
 * Checks how a car's customization crosses the network as a flat list of values. `Write` takes the
 * list from a car owned by the local actor 3, `Read` hands it to a car owned by actor 4, and the
 * tests then compare the copy's stored loadout, its shown parts and its `timeout`. Storing and
 * showing are separate steps: a read changes the loadout at once, while the parts follow in later
 * frames and only while the apply window is open. Checks on parts therefore need frames stepped
 * after the read.
 */
#include "tests/vehicle/CustomizerFixture.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/CustomizationManager.h"
#include "platform/carkit/DecalManager.h"
#include "platform/carkit/NeonManager.h"
#include "platform/carkit/PaintManager.h"
#include "platform/carkit/SirenManager.h"
#include "platform/carkit/SpoilerManager.h"
#include "platform/carkit/UpgradeManager.h"
#include "platform/carkit/WheelManager.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vehicle_test {
namespace {

using carkit::CustomizationLoadout;
using carkit::UpgradeKind;
using net::Value;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Positions of the segment's values (0-based).
enum Slot : std::size_t {
    // The enum is unscoped so that a name can index the value list directly. Slots inside a colour
    // have no name of their own: paint is 6 to 9, headlights 16 to 18 and smoke 19 to 21, so green
    // paint is `PaintR + 1`.
    Spoiler = 0, Siren = 1, DecalFront = 2, DecalBack = 3, DecalLeft = 4, DecalRight = 5,
    PaintR = 6, PaintA = 9, Neon = 10, Wheel = 11, EngineLevel = 12, HandlingLevel = 13, BrakeLevel = 14,
    SpeedLevel = 15, HeadlightR = 16, SmokeB = 21, CamberFront = 22, CamberRear = 23, SuspensionFront = 24,
    SuspensionRear = 25,
};

std::vector<Value> Write(VHX_Customizer& c) {
    auto stream = net::StateStream::ForWriting();
    c.OnSerializeView(stream, {});
    return stream.Values();
}

// The sender is the actor that owns the copies. No frame is stepped here, so a caller sees the
// stored loadout change first and must step frames itself to see the parts change.
void Read(VHX_Customizer& c, std::vector<Value> values) {
    auto stream = net::StateStream::ForReading(std::move(values));
    net::MessageInfo info;
    info.senderActor = kOtherActor;
    c.OnSerializeView(stream, info);
}

class CustomizerStreamTest : public CustomizerTest {
protected:
    // The room is joined before a test body builds its cars, so actor 3 is already local and actor
    // 4 already remote when the first hooks of a car run.
    CustomizerStreamTest() { JoinRoom(); }

    // The local player's car with something of everything chosen.
    VHX_Customizer& MakeDressedOwner() {
        VHX_Customizer& c = MakeFittedCar("Owner", kLocalActor);
        // Waits out the delayed initialisation, so that the choices below are made on an
        // initialised car: three frames are 0.05 s, and the delay is 0.02 s.
        Settle();
        EXPECT_TRUE(c.SpoilerManager()->Upgrade(1));
        EXPECT_TRUE(c.SirenManager()->Upgrade(0));
        // The first argument is the position and the second the decal. This call puts 1 in slot 2
        // (front), the next puts 0 in slot 5 (right), and back and left stay at -1.
        EXPECT_TRUE(c.DecalManager()->Upgrade(0, 1));
        EXPECT_TRUE(c.DecalManager()->Upgrade(3, 0));
        EXPECT_TRUE(c.PaintManager()->Paint({0.9f, 0.1f, 0.2f, 1.0f}));
        EXPECT_TRUE(c.NeonManager()->Upgrade(1));
        EXPECT_TRUE(c.WheelManager()->ChangeWheels(2));
        auto* upgrades = dynamic_cast<carkit::UpgradeManager*>(c.UpgradeManager());
        // One brake upgrade and two speed upgrades give levels 1 and 2, so swapped level slots
        // would show up in a comparison.
        EXPECT_TRUE(upgrades->Upgrade(UpgradeKind::Brake));
        EXPECT_TRUE(upgrades->Upgrade(UpgradeKind::Speed));
        EXPECT_TRUE(upgrades->Upgrade(UpgradeKind::Speed));
        EXPECT_TRUE(c.CustomizationManager()->SetHeadlightsColor({1.0f, 0.8f, 0.3f, 1.0f}));
        EXPECT_TRUE(c.CustomizationManager()->SetSmokeColor({0.2f, 0.2f, 0.9f, 1.0f}));
        // Only the front camber and the rear suspension travel are set. Their counterparts keep
        // whatever the car came with, which is why the expected list reads those two from the
        // loadout data.
        EXPECT_TRUE(c.CustomizationManager()->SetFrontCambers(-3.0f));
        EXPECT_TRUE(c.CustomizationManager()->SetRearSuspensionsDistances(0.15f));
        return c;
    }
    VHX_Customizer& MakeCopy(const std::string& name = "Copy") {
        VHX_Customizer& c = MakeFittedCar(name, kOtherActor);
        Settle();
        return c;
    }
};

TEST_F(CustomizerStreamTest, TheOwnerWritesTwentySixTypedValuesInOrder) {
    VHX_Customizer& owner = MakeDressedOwner();
    const std::vector<Value> v = Write(owner);
    ASSERT_EQ(v.size(), 26u);
    // A part with nothing chosen is sent as -1, while an upgrade never bought is sent as level 0.
    // The two must not be confused, because -1 in a level slot stands for a missing upgrade
    // manager.
    const std::vector<Value> expected{
        std::int32_t{1}, std::int32_t{0}, std::int32_t{1}, std::int32_t{-1}, std::int32_t{-1}, std::int32_t{0},
        0.9f, 0.1f, 0.2f, 1.0f,
        std::int32_t{1}, std::int32_t{2},
        std::int32_t{0}, std::int32_t{0}, std::int32_t{1}, std::int32_t{2}, // engine, handling, brake, speed
        1.0f, 0.8f, 0.3f, 0.2f, 0.2f, 0.9f,
        -3.0f, owner.CustomizationManager()->data().cambersRear,
        owner.CustomizationManager()->data().suspensionDistanceFront, 0.15f,
    };
    EXPECT_EQ(v, expected);
    EXPECT_EQ(owner.timeout, VHX_Customizer::kApplyWindow); // armed, without effect on the owner
}

TEST_F(CustomizerStreamTest, MissingManagersSendTheirPlaceholders) {
    const struct {
        const char* name;
        std::vector<std::string> removed; // manager objects taken off the car
        // Only the listed slots are compared. Missing paint is sent as white with zero alpha, a
        // missing index or level as the integer -1, and missing customization data as the float -1
        // in slots 16 to 25.
        std::vector<std::pair<std::size_t, Value>> expected;
    } cases[] = {
        {"no paint manager", {"Paint"}, {{6, 1.0f}, {7, 1.0f}, {8, 1.0f}, {9, 0.0f}}},
        {"no upgrade manager", {"Upgrades"}, {{12, std::int32_t{-1}}, {13, std::int32_t{-1}}, {14, std::int32_t{-1}}, {15, std::int32_t{-1}}}},
        {"no customization manager", {"Customization"},
         {{16, -1.0f}, {17, -1.0f}, {18, -1.0f}, {19, -1.0f}, {20, -1.0f}, {21, -1.0f}, {22, -1.0f}, {23, -1.0f},
          {24, -1.0f}, {25, -1.0f}}},
        {"no decals, neons or spoilers", {"Decals", "Neons", "Spoilers"},
         {{0, std::int32_t{-1}}, {2, std::int32_t{-1}}, {5, std::int32_t{-1}}, {10, std::int32_t{-1}}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The car's name is its preference key, so the running number keeps the cases from sharing
        // a stored loadout.
        VHX_Customizer& owner = MakeFittedCar("Bare " + std::to_string(n++), kLocalActor);
        // The manager objects go before `Settle`, so the delayed initialisation already runs on a
        // car without them.
        for (const std::string& name : c.removed)
            engine::Engine::DestroyImmediate(&owner.transform().Find(name)->gameObject());
        Settle();
        const std::vector<Value> v = Write(owner);
        ASSERT_EQ(v.size(), 26u);
        for (const auto& [slot, value] : c.expected) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(v[slot], value);
        }
    }
}

TEST_F(CustomizerStreamTest, ARemoteCopyShowsWhatArrivesDuringItsWindow) {
    VHX_Customizer& owner = MakeDressedOwner();
    VHX_Customizer& copy = MakeCopy();
    // -1 means the window was never armed, as opposed to 0, which means it has run out.
    EXPECT_EQ(copy.timeout, -1.0f);
    Read(copy, Write(owner));
    EXPECT_EQ(copy.timeout, VHX_Customizer::kApplyWindow);
    EXPECT_EQ(copy.SpoilerManager()->index(), -1); // stored, shown from the next frame
    // Packets keep arriving while the window is open.
    for (int i = 0; i < 3; ++i) {
        // The frame comes before the read, so the segment from the first `Read` is shown by the
        // first pass and the last read is still pending when the loop ends.
        Frames(1);
        Read(copy, Write(owner));
    }
    EXPECT_EQ(copy.SpoilerManager()->index(), 1);
    EXPECT_TRUE(copy.SpoilerManager()->parts[1]->activeSelf());
    EXPECT_EQ(copy.SirenManager()->index(), 0);
    EXPECT_EQ(copy.DecalManager()->index(carkit::DecalPosition::Front), 1);
    EXPECT_EQ(copy.DecalManager()->index(carkit::DecalPosition::Right), 0);
    EXPECT_EQ(copy.PaintManager()->color(), owner.PaintManager()->color());
    EXPECT_EQ(copy.NeonManager()->index(), 1);
    EXPECT_EQ(copy.WheelManager()->index(), 2);
    EXPECT_EQ(copy.UpgradeManager()->LevelOrMissing(UpgradeKind::Brake), 1);
    EXPECT_EQ(copy.UpgradeManager()->LevelOrMissing(UpgradeKind::Speed), 2);
    EXPECT_FLOAT_EQ(copy.carController()->frontAxle.camber, -3.0f);
    EXPECT_FLOAT_EQ(copy.carController()->rearAxle.suspension.distance, 0.15f);
    EXPECT_EQ(copy.CustomizationManager()->data().headlightColor, (engine::Color{1.0f, 0.8f, 0.3f, 1.0f}));
    // Showing a peer's choices must not save them: the copy's name is still not a key in the
    // preferences.
    EXPECT_FALSE(prefs::Prefs::HasKey("Copy"));

    // Two seconds after the first packet the window closes: later packets land but do not show.
    Seconds(2.0f);
    // A closed window is not reopened by another packet. The read below stores spoiler 0 in the
    // loadout, yet the manager still shows spoiler 1 two frames later.
    EXPECT_EQ(copy.timeout, 0.0f);
    ASSERT_TRUE(owner.SpoilerManager()->Upgrade(0));
    Read(copy, Write(owner));
    Frames(2);
    EXPECT_EQ(copy.GetLoadout().spoiler, 0);
    EXPECT_EQ(copy.SpoilerManager()->index(), 1);

    // Until the copy is enabled again.
    copy.SetEnabled(false);
    // Disabling and enabling lets the next read open a new window, so the read has to come after
    // this line. Spoiler 0, held back until now, is then shown.
    copy.SetEnabled(true);
    Read(copy, Write(owner));
    Frames(2);
    EXPECT_EQ(copy.SpoilerManager()->index(), 0);
}

TEST_F(CustomizerStreamTest, NoneValuesAndUnsetPaintChangeNothingOnTheCopy) {
    VHX_Customizer& bare = MakeFittedCar("Bare", kLocalActor);
    Settle();
    VHX_Customizer& copy = MakeCopy();
    // The copy gets a spoiler and a paint first, so that an overwrite would be noticed: the -1 in
    // the bare car's spoiler slot must leave index 0 in place.
    ASSERT_TRUE(copy.SpoilerManager()->UpgradeWithoutSave(0));
    ASSERT_TRUE(copy.PaintManager()->PaintWithoutSave(engine::Color::green()));
    std::vector<Value> values = Write(bare);
    // These are the four values a car without a paint manager sends. The zero alpha marks the
    // paint as unset, so the copy must stay green instead of turning white.
    values[PaintR] = 1.0f, values[PaintR + 1] = 1.0f, values[PaintR + 2] = 1.0f, values[PaintA] = 0.0f;
    Read(copy, values);
    Frames(3);
    EXPECT_EQ(copy.SpoilerManager()->index(), 0);
    EXPECT_EQ(copy.PaintManager()->color(), engine::Color::green());
}

TEST_F(CustomizerStreamTest, BadValuesFromAPeerAreRejectedWhole) {
    // Each case spoils one slot of an otherwise good segment. The index cases sit on or beyond the
    // limits of the fitted parts: with two decals, 0 and 1 are valid and -1 means none, so 2 is
    // the first index too high and -2 the first too low. The last three cases have a plausible
    // value of the wrong type.
    const struct {
        const char* name;
        std::size_t slot;
        Value value;
    } cases[] = {
        {"spoiler 9999", Spoiler, std::int32_t{9999}},
        {"siren -2", Siren, std::int32_t{-2}},
        {"decal -5", DecalBack, std::int32_t{-5}},
        {"decal equal to the count", DecalLeft, std::int32_t{2}},
        {"neon equal to the count", Neon, std::int32_t{2}},
        {"wheel 9999", Wheel, std::int32_t{9999}},
        {"level -7", EngineLevel, std::int32_t{-7}},
        {"level 6", SpeedLevel, std::int32_t{6}},
        {"NaN camber", CamberFront, kNaN},
        {"infinite camber", CamberRear, kInf},
        {"suspension travel of 1e30 m", SuspensionFront, 1e30f},
        {"NaN paint", PaintA, kNaN},
        {"infinite smoke", SmokeB, -kInf},
        {"a float where an int belongs", DecalFront, 1.0f},
        {"an int where a float belongs", HeadlightR, std::int32_t{1}},
        {"a string", Wheel, std::string("2")},
    };
    VHX_Customizer& owner = MakeDressedOwner();
    const std::vector<Value> good = Write(owner);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps `timeout` at -1 before the read. It also keeps the warning
        // visible, since repeated rejections on one copy are mostly counted and not logged.
        VHX_Customizer& copy = MakeCopy("Copy " + std::to_string(n++));
        const std::string before = copy.GetLoadout().ToJson();
        std::vector<Value> bad = good;
        bad[c.slot] = c.value;
        log.Clear();
        Read(copy, bad);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rejected")) << log.Dump();
        EXPECT_EQ(copy.GetLoadout().ToJson(), before); // not one value taken
        EXPECT_EQ(copy.timeout, -1.0f);                // and the window not armed
        // Frames are stepped to catch a late effect: the rest of the segment is good and asks for
        // spoiler 1, so a partly accepted segment would move the index away from -1.
        Frames(3);
        EXPECT_EQ(copy.SpoilerManager()->index(), -1);
        EXPECT_EQ(copy.UpgradeManager()->LevelOrMissing(UpgradeKind::Engine), 0);
    }
    // A truncated segment too.
    VHX_Customizer& copy = MakeCopy("Truncated");
    // Dropping the last value leaves 25 well-formed values, so only the length can be the reason
    // for the rejection.
    std::vector<Value> shortened(good.begin(), good.end() - 1);
    log.Clear();
    Read(copy, shortened);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rejected")) << log.Dump();
    EXPECT_EQ(copy.timeout, -1.0f);
    EXPECT_EQ(copy.GetLoadout().spoiler, -1);
}

// The tuning a car may carry that the segment does not: nothing of it may change on a copy.
struct OwnTuning {
    bool automatic, abs, tcs, helper;
    float spring, damper, target, clutch, shift;

    static OwnTuning Of(const carkit::CarController& car) {
        // The initialisers follow the order in which the fields are declared, so a new field needs
        // its value at the same place here. Spring and damper come from the rear axle and the
        // target position from the front, matching what `Set` writes.
        return {car.gearbox.transmissionType != carkit::TransmissionType::Manual, car.ABS, car.TCS,
                car.steeringHelper, car.rearAxle.suspension.spring, car.rearAxle.suspension.damper,
                car.frontAxle.suspension.targetPosition, car.clutch.clutchThreshold, car.gearbox.shiftUpFraction};
    }
    // Far from the package's defaults.
    static void Set(carkit::CarController& car) {
        car.gearbox.transmissionType = carkit::TransmissionType::Manual;
        car.ABS = car.TCS = car.steeringHelper = true;
        car.rearAxle.suspension.spring = 41000.0f;
        car.rearAxle.suspension.damper = 2100.0f;
        car.frontAxle.suspension.targetPosition = 0.35f;
        car.clutch.clutchThreshold = 0.3f;
        car.gearbox.shiftUpFraction = 0.93f;
    }
    // The floats are compared exactly, which suits values that must be left untouched and not
    // merely come out close.
    bool operator==(const OwnTuning&) const = default;
};

TEST_F(CustomizerStreamTest, TheApplyWindowLeavesTheCopysOwnTuningAlone) {
    VHX_Customizer& owner = MakeDressedOwner();
    VHX_Customizer& copy = MakeCopy();
    carkit::CarController& car = *copy.carController();
    // The tuning is set after the copy has settled, so a later difference can only come from the
    // reads and frames below.
    OwnTuning::Set(car);
    const OwnTuning before = OwnTuning::Of(car);
    Read(copy, Write(owner));
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        Read(copy, Write(owner));
        SCOPED_TRACE(i);
        // Checked after each frame and read, so that a value changed and later put back is caught
        // as well.
        ASSERT_EQ(OwnTuning::Of(car), before);
    }
    // What the segment carries is shown.
    EXPECT_FLOAT_EQ(car.frontAxle.camber, -3.0f);
    EXPECT_FLOAT_EQ(car.rearAxle.suspension.distance, 0.15f);
}

TEST_F(CustomizerStreamTest, ASetterBeforeTheDelayedInitializeChangesOnlyItsOwnValue) {
    VHX_Customizer& owner = MakeFittedCar("Early", kLocalActor);
    carkit::CarController& car = *owner.carController();
    OwnTuning::Set(car);
    const OwnTuning before = OwnTuning::Of(car);
    // One frame is 1/60 s, about 0.017 s, so the 0.02 s delay has not yet passed. The check of
    // `initializations()` below guards this timing.
    Frames(1); // enabled; Initialize is 0.02 s away
    ASSERT_EQ(owner.initializations(), 0);
    ASSERT_TRUE(owner.CustomizationManager()->SetFrontCambers(-2.0f));
    EXPECT_EQ(OwnTuning::Of(car), before);
    // Three more frames carry the car past `Initialize`, which must keep both the early camber and
    // the tuning the setter never touched.
    Settle();
    ASSERT_EQ(owner.initializations(), 1);
    EXPECT_EQ(OwnTuning::Of(car), before) << "the stored record holds the car's own values";
    EXPECT_FLOAT_EQ(car.frontAxle.camber, -2.0f);
}

TEST_F(CustomizerStreamTest, ACopyWithoutSomePartsTakesTheRestOfTheSegment) {
    VHX_Customizer& owner = MakeDressedOwner();
    VHX_Customizer& copy = MakeFittedCar("Plain Copy", kOtherActor);
    // The owner still sends spoiler 1, neon 1 and two decals. An index for a part the copy does
    // not have must not cause a rejection, unlike an index out of range on a copy that has the
    // part.
    for (const char* name : {"Decals", "Neons", "Spoilers"})
        engine::Engine::DestroyImmediate(&copy.transform().Find(name)->gameObject());
    Settle();
    log.Clear();
    for (int tick = 0; tick < 3; ++tick) {
        Read(copy, Write(owner));
        Frames(1);
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "rejected")) << log.Dump();
    EXPECT_EQ(copy.PaintManager()->color(), owner.PaintManager()->color());
    EXPECT_EQ(copy.WheelManager()->index(), 2);
    EXPECT_EQ(copy.SirenManager()->index(), 0);
    EXPECT_FLOAT_EQ(copy.carController()->frontAxle.camber, -3.0f);
}

TEST_F(CustomizerStreamTest, APeerSendingABadSegmentEveryTickIsLoggedOnceThenCounted) {
    VHX_Customizer& owner = MakeDressedOwner();
    VHX_Customizer& copy = MakeCopy();
    std::vector<Value> bad = Write(owner);
    bad[Wheel] = std::int32_t{9999};
    // The log is cleared after the cars are built, because the test counts its lines exactly.
    log.Clear();
    for (int tick = 0; tick < 50; ++tick) Read(copy, bad);
    // Fifty bad segments leave two lines: the first names the offending value, the second gives
    // only a count of 10.
    ASSERT_EQ(log.lines().size(), 2u) << log.Dump();
    EXPECT_NE(log.lines()[0].text.find("wheel index 9999"), std::string::npos) << log.Dump();
    EXPECT_NE(log.lines()[1].text.find("rejected 10 times"), std::string::npos) << log.Dump();
}

} // namespace
} // namespace vehicle_test
