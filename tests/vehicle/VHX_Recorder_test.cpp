/*
 * Records drives on a test car and plays them back, checking the clips, the recorder's mode and
 * the car's override flags. Each test builds a car, hangs a recorder below it and then mixes
 * Record, Play and Stop calls with frames of one physics step, so that a frame stands for one
 * sample. Saved clips go to a record list shared by all recorders, from where a clip can also be
 * played on a second car. The fixture empties that list first, because clip names and list sizes
 * depend on what it already holds.
 */
#include "vehicle/VHX_Recorder.h"

#include "platform/carkit/VehicleAddons.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/carkit/CarFixture.h"
#include "vehicle/VHX_Records.h"

#include <gtest/gtest.h>

namespace {

using carkit::CarController;
using Mode = VHX_Recorder::RecorderMode;
constexpr float kStep = 0.02f; // a frame of one physics step

class RecorderTest : public carkit_test::CarTest {
protected:
    RecorderTest() { VHX_Records::records().clear(); }

    // Puts the recorder two levels below the car, under an object with the addons component, and
    // runs one frame so that it has started before a test calls it.
    VHX_Recorder& MakeRecorder(CarController& car) {
        auto& addons = engine::GameObject::Create("Addons", &car.transform());
        addons.AddComponent<carkit::VehicleAddons>();
        auto& recorder = engine::GameObject::Create("Recorder", &addons.transform()).AddComponent<VHX_Recorder>();
        Frames(1, kStep); // start step
        return recorder;
    }
    // Steps with the throttle and steering changing every step, so that each sample differs.
    void DriveSteps(int steps) {
        for (int i = 0; i < steps; ++i) {
            // Throttle runs from 0.5 to about 0.93 in a cycle of seven steps and steering from
            // -0.5 to 0.5 in a cycle of eleven, so a pair of inputs comes back only after 77
            // steps. A replay that is off by one sample therefore shows.
            driver->inputs.throttleInput = 0.5f + 0.5f * static_cast<float>(i % 7) / 7.0f;
            driver->inputs.steerInput = static_cast<float>(i % 11 - 5) / 10.0f;
            Frames(1, kStep);
        }
    }
};

TEST_F(RecorderTest, ARecordingOfAHundredStepsIsSavedAsAClipNamedByTheCountBeforeIt) {
    CarController& car = MakeCar();
    VHX_Recorder& recorder = MakeRecorder(car);
    // The first save finds an empty list and is named 0_Car, the second finds one clip and is
    // named 1_Car.
    for (const char* name : {"0_Car", "1_Car"}) {
        SCOPED_TRACE(name);
        recorder.Record();
        EXPECT_EQ(recorder.mode, Mode::Record);
        DriveSteps(100);
        // The same call that starts a recording also ends and saves it.
        recorder.Record();
        EXPECT_EQ(recorder.mode, Mode::Neutral);
        ASSERT_TRUE(recorder.recorded);
        EXPECT_EQ(recorder.recorded->recordName, name);
        EXPECT_EQ(recorder.recorded->inputs.size(), 100u);
        EXPECT_EQ(recorder.recorded->transforms.size(), 100u);
        EXPECT_EQ(recorder.recorded->rigids.size(), 100u);
        EXPECT_EQ(VHX_Records::records().back(), recorder.recorded);
    }
    EXPECT_EQ(VHX_Records::records().size(), 2u);
    EXPECT_TRUE(log.Contains("Record saved!"));
}

TEST_F(RecorderTest, RecordTwiceWithoutAStepSavesAnEmptyClip) {
    VHX_Recorder& recorder = MakeRecorder(MakeCar());
    recorder.Record();
    // No step ran since the first call, so there is no sample, yet a clip is still made.
    recorder.Record();
    ASSERT_TRUE(recorder.recorded);
    EXPECT_TRUE(recorder.recorded->inputs.empty());
    EXPECT_TRUE(recorder.recorded->transforms.empty());
}

TEST_F(RecorderTest, AReplayAppliesEverySampleOnceAStepAndReleasesTheCarAfterTheLast) {
    CarController& recordedCar = MakeCar();
    VHX_Recorder& recording = MakeRecorder(recordedCar);
    recording.Record();
    DriveSteps(30);
    recording.Record();
    const auto clip = recording.recorded;

    // Starts 20 units to the side of the recorded car, so the distance check after Play can only
    // hold if Play itself moved the car.
    CarController& car = MakeCar({}, {20.0f, 0.0f, 0.0f}, "Replay Car");
    VHX_Recorder& recorder = MakeRecorder(car);
    recorder.Play(clip);
    EXPECT_TRUE(log.Contains("Replaying record 0_Car"));
    EXPECT_EQ(recorder.mode, Mode::Play);
    EXPECT_TRUE(car.overrideInputs());
    EXPECT_TRUE(car.gearbox.overrideGear);
    // At the first pose at once.
    EXPECT_LT(engine::Vector3::Distance(car.rigidbody()->position(), clip->transforms.front().position), 1e-4f);
    for (std::size_t i = 0; i < clip->inputs.size(); ++i) {
        SCOPED_TRACE(i);
        Frames(1, kStep);
        // The step just run drove the car with sample i.
        EXPECT_FLOAT_EQ(car.throttleInput(), clip->inputs[i].throttleInput);
        EXPECT_FLOAT_EQ(car.steerInput(), clip->inputs[i].steerInput);
        // With 30 samples the mode stays Play up to i = 28 and is Neutral after the frame for i =
        // 29: the last sample is still applied, and the car is released within that same step.
        EXPECT_EQ(recorder.mode, i + 1 < clip->inputs.size() ? Mode::Play : Mode::Neutral);
    }
    EXPECT_FALSE(car.overrideInputs());
    EXPECT_FALSE(car.gearbox.overrideGear);
}

TEST_F(RecorderTest, StopAndPlayAgainReleaseTheCarAtOnce) {
    CarController& car = MakeCar();
    VHX_Recorder& recorder = MakeRecorder(car);
    recorder.Record();
    DriveSteps(20);
    recorder.Record();
    for (bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "Stop" : "Play again");
        // Without an argument Play takes the recorder's own last clip, so both passes replay the
        // drive recorded above.
        recorder.Play();
        // Three of about twenty samples have run, so the Neutral mode below comes from the call
        // and not from the clip's end.
        Frames(3, kStep);
        if (byStop)
            recorder.Stop();
        else
            recorder.Play();
        EXPECT_EQ(recorder.mode, Mode::Neutral);
        EXPECT_FALSE(car.overrideInputs());
        Frames(2, kStep); // the routines end at their next step without taking the car again
        EXPECT_FALSE(car.overrideInputs());
    }
}

TEST_F(RecorderTest, ARecordingStartedDuringAReplayEndsUnsavedAtTheNextStep) {
    CarController& car = MakeCar();
    VHX_Recorder& recorder = MakeRecorder(car);
    recorder.Record();
    DriveSteps(20);
    recorder.Record();
    recorder.Play();
    Frames(2, kStep);
    recorder.Record();
    EXPECT_EQ(recorder.mode, Mode::Record);
    Frames(3, kStep);
    EXPECT_EQ(recorder.mode, Mode::Neutral);
    // One sample was taken before the recording broke off. The list still holds just the clip
    // saved earlier.
    EXPECT_EQ(recorder.recordedSteps(), 1u);
    EXPECT_EQ(VHX_Records::records().size(), 1u);
}

TEST_F(RecorderTest, WithoutAClipPlayDoesNothing) {
    CarController& car = MakeCar();
    VHX_Recorder& recorder = MakeRecorder(car);
    recorder.Play();
    recorder.Play(nullptr);
    EXPECT_EQ(recorder.mode, Mode::Neutral);
    EXPECT_FALSE(car.overrideInputs());
}

TEST_F(RecorderTest, AReplayedDriveEndsWhereTheRecordedOneDid) {
    CarController& recordedCar = MakeCar();
    VHX_Recorder& recording = MakeRecorder(recordedCar);
    recording.Record();
    for (int i = 0; i < 500; ++i) { // 10 s: away, into a slide and out of it
        driver->inputs = {};
        driver->inputs.throttleInput = 1.0f;
        // Steering is held for steps 151 to 259, about 2.2 s, and the handbrake for the first 14
        // of them, 0.28 s.
        driver->inputs.steerInput = i > 150 && i < 260 ? 0.8f : 0.0f;
        driver->inputs.handbrakeInput = i > 150 && i < 165 ? 1.0f : 0.0f;
        Frames(1, kStep);
    }
    recording.Record();
    const engine::Vector3 end = recordedCar.rigidbody()->position();
    // With the driver's inputs cleared and the first car switched off, the second car's motion has
    // to come from the clip.
    driver->inputs = {};
    recordedCar.gameObject().SetActive(false);

    CarController& car = MakeCar({}, {0.0f, 0.0f, -50.0f}, "Replay Car");
    VHX_Recorder& recorder = MakeRecorder(car);
    // The loop below ends because the recorder returns to Neutral after the last sample.
    recorder.Play(recording.recorded);
    while (recorder.mode == Mode::Play) Frames(1, kStep);
    EXPECT_LT(engine::Vector3::Distance(car.rigidbody()->position(), end), 0.1f);
}

} // namespace
