#pragma once
#include "platform/engine/Engine.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// A fresh engine per test on the stepped clock (1/60 s a frame), with the log captured.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(std::make_unique<engine::Engine>()) {}
    ~EngineTest() override { engine.reset(); }

    void Frames(int n, float dt = 1.0f / 60.0f) { engine->StepFrames(n, dt); }
    // Steps until `seconds` of unscaled time have passed.
    void Seconds(float seconds, float dt = 1.0f / 60.0f) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

    LogCapture log;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace testing_support
