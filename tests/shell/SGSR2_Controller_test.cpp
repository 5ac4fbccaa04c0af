/*
 * Exercises the controller that switches an upscaler by measured frame rate. The tests feed it
 * frames of a chosen length; when a check interval is full, the next frame judges it and may
 * switch the upscaler. Other tests cover the initial delay, an upscaler that is absent or
 * destroyed midway, and the journal entry written for a switch.
 */
#include "shell/SGSR2_Controller.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/services/Journal.h"
#include "platform/services/Upscaler.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Orvanta::SGSR2_Controller;

class SGSR2_ControllerTest : public shell_tests::ShellTest {
protected:
    struct Rig {
        services::Upscaler* upscaler = nullptr;
        SGSR2_Controller* controller = nullptr;
    };
    // The upscaler goes onto the object before the controller, so it is already there when the
    // controller looks for it. Without one, rig.upscaler stays null.
    Rig Make(bool withUpscaler = true) {
        auto& object = engine::GameObject::Create("Main Camera");
        Rig rig;
        if (withUpscaler) {
            rig.upscaler = &object.AddComponent<services::Upscaler>();
        }
        rig.controller = &object.AddComponent<SGSR2_Controller>();
        return rig;
    }
    // Frames at `fps` until a window is full (the first call also runs through the initial delay). Its first
    // frame judges the window before; the next frame, of whatever length, judges this one.
    void Window(const Rig& rig, float fps) {
        // The body must run before the test, because on entry elapsedTime may still stand at the
        // full previous window and the call would end at once. The guard stops after 10000 frames,
        // so a window that never fills cannot hang the run.
        int guard = 0;
        do {
            Frames(1, 1.0f / fps);
        } while (rig.controller->elapsedTime() < rig.controller->checkInterval && ++guard < 10000);
    }
};

TEST_F(SGSR2_ControllerTest, WindowTable) {
    // The limits depend on the present state: while off, 17 switches on but 18 does not; while on,
    // 24 keeps it on and 25 switches it off. So in {17, 20, 25} the first window switches on, 20
    // changes nothing and 25 switches off.
    struct Case {
        std::vector<float> windows;  // frames a second
        bool on;
    } cases[] = {
        {{17}, true},      {{18}, false},     {{20}, false},     {{24}, false},    {{25}, false},
        {{17, 17}, true},  {{17, 18}, true},  {{17, 20}, true},  {{17, 24}, true}, {{17, 25}, false},
        {{17, 20, 25}, false}, {{17, 25, 17}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.windows));
        auto rig = Make();
        Frames(1);
        EXPECT_FALSE(rig.upscaler->IsOn());  // switched off at the start
        for (float fps : c.windows) Window(rig, fps);
        Frames(1);  // judges the last window
        EXPECT_EQ(rig.upscaler->IsOn(), c.on);
        EXPECT_EQ(rig.controller->isUpscalerEnabled(), c.on);
        // Removes the whole camera, so the next case starts with a fresh controller and its
        // initial delay.
        engine::Engine::DestroyImmediate(&rig.controller->gameObject());
    }
}

TEST_F(SGSR2_ControllerTest, TheFirstDecisionComesAboutTenSecondsAfterTheStart) {
    auto rig = Make();
    Frames(1);
    // Steps of 0.1 s are 10 frames a second, slow enough to switch on, so only the elapsed time
    // holds the upscaler off here.
    Seconds(9.9f, 1.0f / 10.0f);
    EXPECT_FALSE(rig.upscaler->IsOn());
    Seconds(0.3f, 1.0f / 10.0f);
    EXPECT_TRUE(rig.upscaler->IsOn());
}

TEST_F(SGSR2_ControllerTest, MissingUpscalerWarnsOnceAndDoesNothing) {
    auto rig = Make(false);
    Seconds(20.0f, 1.0f / 10.0f);
    EXPECT_EQ(log.Count("No upscaler component found on Main Camera"), 1) << log.Dump();
    // A single line after 200 frames shows the warning is not repeated, and the frame count of 0
    // below shows that nothing is measured.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(rig.controller->frameCount(), 0);
}

TEST_F(SGSR2_ControllerTest, AnUpscalerRemovedLaterStopsTheSwitchingOnly) {
    auto rig = Make();
    // Six seconds end before the first decision at about ten, so the upscaler is destroyed before
    // it was ever switched on. The slow frames that follow would otherwise enable it.
    Seconds(6.0f);
    engine::Engine::DestroyImmediate(rig.upscaler);
    Seconds(20.0f, 1.0f / 10.0f);
    EXPECT_FALSE(rig.controller->isUpscalerEnabled());
    EXPECT_GT(rig.controller->frameCount(), 0);  // windows are still measured
}

TEST_F(SGSR2_ControllerTest, EverySwitchIsJournalled) {
    // The process id keeps test runs going on at the same time from sharing a file; the removal
    // below clears one left under the same name.
    auto path = std::filesystem::temp_directory_path() / ("dunesprint-upscaler-" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(path);
    ASSERT_TRUE(services::Journal::Open(path));
    auto rig = Make();
    Seconds(11.0f, 1.0f / 10.0f);  // off at the start, on after the first slow window
    // Closed before reading, so that the file is complete.
    services::Journal::Close();
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"upscaler\"") != std::string::npos) lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"on\":false"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"on\":true"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"object\":\"Main Camera\""), std::string::npos) << lines[1];
    // Switching off at the start counts as a switch too, hence 2.
    EXPECT_EQ(rig.upscaler->SwitchCount(), 2);
}

} // namespace
