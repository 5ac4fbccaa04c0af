/*
 * Drives each listed car through three phases on flat ground: cruise up to speed, hold a drift,
 * then straighten out. The test changes phase by handing a new intent to the input provider that
 * the car reads, then steps frames and samples the car's state. The phases depend on their order,
 * since the drift needs the speed the cruise built and the straightening starts from that drift.
 */
#include "apps/dunesprint/AutoplayInputs.h"

#include "game/PlayerCars.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "tests/game/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>

namespace {

using app::AutoplayInputs;
using app::DriveIntent;
using engine::Vector3;

// Each catalogue car, drifting either way, on open ground.
class DriftHoldTest : public game_testing::GameTest, public ::testing::WithParamInterface<std::tuple<std::string, int>> {
protected:
    DriftHoldTest() {
        // Sixteen tiles centred at -150, -50, 50 and 150 on both axes; the 100.2 size makes
        // neighbours overlap by 0.2, so no gap opens at a seam.
        for (int x = -2; x < 2; ++x) {
            for (int z = -2; z < 2; ++z) {
                auto& tile = engine->CreateObject("Ground");
                tile.transform().SetPosition({100.0f * static_cast<float>(x) + 50.0f, -0.5f, 100.0f * static_cast<float>(z) + 50.0f});
                tile.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{100.2f, 1.0f, 100.2f});
            }
        }
        game::PlayerCars::RegisterTemplates(*engine);
    }

    // The longest run of frames, in seconds, in which `holds` is true over `seconds` of frames.
    template <typename Holds>
    float SecondsHeld(float seconds, Holds holds) {
        int held = 0, longest = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            Frames(1);
            // One failing frame resets the run, so separate short stretches never add up: 200 good
            // frames, one bad and 300 good give 300, which is 5 seconds.
            held = holds() ? held + 1 : 0;
            longest = std::max(longest, held);
        }
        return static_cast<float>(longest) / 60.0f;
    }
};

TEST_P(DriftHoldTest, AKickedDriftIsHeldAtScoringSpeedAndStraightensOut) {
    const auto& [model, side] = GetParam();
    engine::GameObject* object = engine->Instantiate(std::string(game::PlayerCars::kTemplatePrefix) + model,
                                                     Vector3{0.0f, 0.0f, -150.0f}, engine::Quaternion::identity());
    ASSERT_NE(object, nullptr);
    carkit::CarController& car = *object->GetComponent<carkit::CarController>();
    auto inputs = std::make_shared<AutoplayInputs>(car);
    // The test keeps its own pointer to the provider, so later Intend calls steer the car without
    // replacing it.
    car.inputProvider = inputs;

    DriveIntent cruise;
    cruise.mode = DriveIntent::Mode::Cruise;
    cruise.target = Vector3{0.0f, 0.0f, 200.0f};
    cruise.targetKmh = 62.0f;
    inputs->Intend(cruise);
    // Gives up after 900 frames; the threshold lies below the 62 km/h target, so the car need not
    // settle exactly on it.
    for (int i = 0; i < 60 * 15 && app::ReadCar(car).speedKmh < 58.0f; ++i) Frames(1);
    ASSERT_GE(app::ReadCar(car).speedKmh, 58.0f);

    DriveIntent drift;
    drift.mode = DriveIntent::Mode::Drift;
    drift.side = side;
    inputs->Intend(drift);
    const carkit::WheelCollider& rearLeft = *car.rearAxle.left;
    // What the drift scorer counts: the rear-left wheel sliding at 25 km/h or more.
    const float held = SecondsHeld(10.0f, [&] {
        return std::fabs(rearLeft.sidewaysSlip()) >= 0.35f && app::ReadCar(car).speedKmh >= 25.0f;
    });
    EXPECT_GE(held, 6.0f); // past the first thousand points, at 200 a second after the first second
    // Turning the way it was sent.
    EXPECT_GT(static_cast<float>(side) * app::ReadCar(car).yawRate, 0.0f);

    inputs->Intend(DriveIntent{DriveIntent::Mode::Straighten, {}, 0.0f, side});
    const float calm = SecondsHeld(4.0f, [&] { return std::fabs(app::ReadCar(car).slipAngle) < 0.1f; });
    EXPECT_GE(calm, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cars, DriftHoldTest,
                         ::testing::Combine(::testing::Values("Sandviper", "Dune Runner", "Mirage GT"), ::testing::Values(-1, 1)),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in parameterised test names, so "Dune
                             // Runner" with side 1 becomes "DuneRunnerRight".
                             std::string name;
                             for (char c : std::get<0>(info.param))
                                 if (c != ' ') name.push_back(c);
                             return name + (std::get<1>(info.param) > 0 ? "Right" : "Left");
                         });

} // namespace
