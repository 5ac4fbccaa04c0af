#include "game/PlayerCars.h"

#include "platform/carkit/CarController.h"
#include "platform/carkit/UpgradeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "tests/game/GameTest.h"
#include "vehicle/VHX_Customizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using carkit::UpgradeKind;
using engine::GameObject;
using engine::Vector3;
using game::PlayerCars;
using game_testing::GameTest;

constexpr float kFrame = 1.0f / 60.0f;

// Each catalogue car at upgrade level 0 and 5 on a long flat strip, driven as a player would.
// The comparisons are between the two levels of one car, so they hold whatever the tyres and
// drivetrain are tuned to.
class CarUpgradeTest : public GameTest, public ::testing::WithParamInterface<std::string> {
protected:
    CarUpgradeTest() {
        // 4 km of road along +z, 200 m wide.
        for (int z = -2; z < 40; ++z) {
            for (int x = -1; x <= 0; ++x) {
                auto& tile = engine->CreateObject("Ground");
                tile.transform().SetPosition({100.0f * static_cast<float>(x) + 50.0f, -0.5f, 100.0f * static_cast<float>(z)});
                tile.AddComponent<physics::BoxCollider>(Vector3::zero(), Vector3{100.2f, 1.0f, 100.2f});
            }
        }
        PlayerCars::RegisterTemplates(*engine);
    }

    // A fresh car of this model with `kind` at `level` (the others at 0), standing at the start.
    carkit::CarController& CarAt(UpgradeKind kind, int level, Vector3 at = {0.0f, 0.0f, -150.0f}) {
        if (_car) engine::Engine::DestroyImmediate(_car);
        _car = engine->Instantiate(std::string(PlayerCars::kTemplatePrefix) + GetParam(), at,
                                   engine::Quaternion::identity());
        EXPECT_NE(_car, nullptr);
        Frames(3); // past the customizer's delayed start
        auto* controller = _car->GetComponent<carkit::CarController>();
        auto* customizer = _car->GetComponentInChildren<VHX_Customizer>(true);
        EXPECT_NE(customizer, nullptr);
        if (level > 0)
            EXPECT_TRUE(customizer->UpgradeManager()->UpgradeWithoutSave(kind, level));
        controller->inputProvider = driver = std::make_shared<game_testing::HeldInputs>();
        Frames(30); // settle on the wheels
        return *controller;
    }

    struct Straight {
        float topKmh = 0.0f;
        float seconds0To100 = -1.0f;
    };
    // Full throttle for 40 s along the strip.
    Straight FullThrottle(carkit::CarController& car) {
        Straight out;
        driver->inputs.throttleInput = 1.0f;
        for (int frame = 0; frame < 60 * 40; ++frame) {
            Frames(1);
            out.topKmh = std::max(out.topKmh, car.speed());
            if (out.seconds0To100 < 0.0f && car.speed() >= 100.0f) out.seconds0To100 = static_cast<float>(frame) * kFrame;
        }
        return out;
    }

    // The tyres' sideways grip: the car sliding sideways at 12 m/s with no input, the mean
    // sideways deceleration over the first half second, m/s². Sliding, the tyres give all they
    // have whatever steering and aids would do.
    float SidewaysGrip(carkit::CarController& car) {
        physics::Rigidbody& body = *car.rigidbody();
        body.SetVelocity(car.transform().right() * 12.0f);
        Frames(30);
        const float left = Vector3::Dot(body.velocity(), car.transform().right());
        return (12.0f - left) / 0.5f;
    }

    std::shared_ptr<game_testing::HeldInputs> driver;

private:
    GameObject* _car = nullptr;
};

TEST_P(CarUpgradeTest, AtLevelFiveTheSpeedUpgradeRaisesTheTopSpeedWithoutSlowingTheStart) {
    const Straight stock = FullThrottle(CarAt(UpgradeKind::Speed, 0));
    const Straight upgraded = FullThrottle(CarAt(UpgradeKind::Speed, 5));
    RecordProperty("topKmh", std::to_string(stock.topKmh) + " -> " + std::to_string(upgraded.topKmh));
    RecordProperty("seconds0To100", std::to_string(stock.seconds0To100) + " -> " + std::to_string(upgraded.seconds0To100));
    EXPECT_GT(upgraded.topKmh, stock.topKmh * 1.03f);
    ASSERT_GT(stock.seconds0To100, 0.0f);
    ASSERT_GT(upgraded.seconds0To100, 0.0f);
    EXPECT_LE(upgraded.seconds0To100, stock.seconds0To100 * 1.03f);
}

TEST_P(CarUpgradeTest, AtLevelFiveTheHandlingUpgradeGripsMore) {
    const float stock = SidewaysGrip(CarAt(UpgradeKind::Handling, 0));
    const float upgraded = SidewaysGrip(CarAt(UpgradeKind::Handling, 5));
    RecordProperty("sidewaysGrip", std::to_string(stock) + " -> " + std::to_string(upgraded));
    ASSERT_GT(stock, 0.0f);
    EXPECT_GT(upgraded, stock * 1.05f);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CarUpgradeTest, game_testing::CatalogueCars(), game_testing::CarTestName);

} // namespace
