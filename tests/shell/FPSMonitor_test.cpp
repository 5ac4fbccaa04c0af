/*
 * Checks the frame rate monitor, first its rounding and rate functions alone, then the sampling
 * inside a built overlay scene. Every ten seconds of game time the monitor turns the length of one
 * frame into a rate and logs it. The first low reading also sends an analytics event and shows a
 * warning on the canvas.
 */
#include "shell/FPSMonitor.h"

#include "platform/engine/Time.h"
#include "platform/services/CloudClient.h"
#include "tests/shell/OverlayCanvasScene.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

namespace {

using shell_tests::OverlayCanvas;

TEST(FPSMonitorRate, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double rate;
        int expected;
    } cases[] = {{19.5, 20}, {18.5, 18}, {20.5, 20}, {0.5, 0}, {1.5, 2}, {19.4999, 19}, {19.5001, 20}, {60.0, 60},
                 {1e30, 1000000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(FPSMonitor::RoundHalfToEven(c.rate), c.expected);
    }
}

TEST(FPSMonitorRate, OneFrameGivesTheRate) {
    EXPECT_EQ(FPSMonitor::MeasureRate(1.0f / 60.0f), 60);
    EXPECT_EQ(FPSMonitor::MeasureRate(2.0f), 0);  // exactly 0.5 frames a second: to even
    // A frame of zero or negative length has no rate, which is reported as nullopt and not as 0.
    EXPECT_EQ(FPSMonitor::MeasureRate(0.0f), std::nullopt);
    EXPECT_EQ(FPSMonitor::MeasureRate(-1.0f), std::nullopt);
    EXPECT_EQ(FPSMonitor::MeasureRate(1e-30f), 1000000000);
}

TEST(FPSMonitorRate, AFrameOfAHalfRateReadsItsEvenNeighbour) {
    struct Case {
        float rate;
        int expected;
    } cases[] = {{12.5f, 12}, {18.5f, 18}, {19.5f, 20}, {20.5f, 20}, {22.5f, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // The float reciprocal is usually inexact, so inverting it again can land just beside the
        // half. It must still be read as the half: 12.5 gives 12 and 19.5 gives 20.
        EXPECT_EQ(FPSMonitor::MeasureRate(1.0f / c.rate), c.expected);
    }
}

class FPSMonitorTest : public shell_tests::ShellTest {
protected:
    FPSMonitorTest() {
        shell_tests::AddAnalytics();
        o = OverlayCanvas::Build();
    }
    int LowEvents() const {
        int n = 0;
        for (const auto& e : services::CloudClient::Default().events())
            if (e.name == "LowFPSMonitor") ++n;
        return n;
    }
    OverlayCanvas o;
};

TEST_F(FPSMonitorTest, SamplesEveryTenSecondsOfGameTime) {
    Seconds(9.9f);
    EXPECT_EQ(log.Count("FPS Check: "), 0);
    Seconds(0.2f);
    EXPECT_EQ(log.Count("FPS Check: 60"), 1);
    // Game time is now about 20.1 seconds, just past the second sample.
    Seconds(10.0f);
    EXPECT_EQ(log.Count("FPS Check: "), 2);
    EXPECT_EQ(LowEvents(), 0);
}

TEST_F(FPSMonitorTest, TheFirstLowReadingIsReportedOnce) {
    Seconds(9.9f);
    // Twelve frames of 1/12 second last one second, which carries the time from 9.9 past the
    // sample at 10.
    Frames(12, 1.0f / 12.0f);  // a slow patch around the first sample
    EXPECT_EQ(log.Count("FPS Check: 12"), 1) << log.Dump();
    ASSERT_EQ(LowEvents(), 1);
    const auto& events = services::CloudClient::Default().events();
    auto it = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "LowFPSMonitor"; });
    EXPECT_EQ(it->parameterName, "FPS");
    EXPECT_EQ(it->parameterValue, "12");
    EXPECT_TRUE(o.canvas->FPSWarningShown());
    // About 16.7 seconds, enough to pass at least one more sample.
    Frames(200, 1.0f / 12.0f);  // later low readings are logged only
    EXPECT_GE(log.Count("FPS Check: 12"), 2);
    EXPECT_EQ(LowEvents(), 1);
}

TEST_F(FPSMonitorTest, AFrameOfNineteenAndAHalfIsNotLow) {
    Seconds(9.9f);
    // 19.5 rounds to the even 20, which is not low, while 18.5 below rounds to 18 and is reported.
    Frames(12, 1.0f / 19.5f);
    EXPECT_EQ(log.Count("FPS Check: 20"), 1) << log.Dump();
    EXPECT_EQ(LowEvents(), 0);
    EXPECT_FALSE(o.canvas->FPSWarningShown());
    Frames(200, 1.0f / 18.5f);
    EXPECT_GE(log.Count("FPS Check: 18"), 1);
    EXPECT_EQ(LowEvents(), 1);
}

TEST_F(FPSMonitorTest, AZeroLengthFrameIsNotARate) {
    Seconds(9.9f);
    Frames(1, 0.0f);
    // Called directly, so the check runs on the zero-length frame without waiting for the ten
    // seconds.
    o.monitor->CheckFPS();
    EXPECT_EQ(log.Count("FPS Check: "), 0);
    EXPECT_EQ(LowEvents(), 0);
}

TEST_F(FPSMonitorTest, WithoutACanvasNothingIsReported) {
    engine::Engine::DestroyImmediate(o.root);
    auto& monitor = engine::GameObject::Create("Alone").AddComponent<FPSMonitor>();
    Frames(1, 0.2f);
    monitor.CheckFPS();
    // A frame of 0.2 seconds is 5 frames a second. The reading is still logged, but the event
    // needs the canvas.
    EXPECT_EQ(log.Count("FPS Check: 5"), 1);
    EXPECT_EQ(LowEvents(), 0);
}

} // namespace
