#pragma once
#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/VehicleInputProvider.h"
#include "platform/carkit/WheelCollider.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <string>

namespace carkit_test {

// Inputs a test sets by hand.
struct ScriptedDriver : carkit::VehicleInputProvider {
    carkit::VehicleInputs inputs;
    carkit::VehicleInputs ReadInputs() override { return inputs; }
};

// A fresh engine and physics world with a flat static ground of 400 m square whose top is at
// y = 0, stepped at 60 frames per second (fixed step 0.02 s).
class CarTest : public testing_support::EngineTest {
protected:
    CarTest() : world(std::make_unique<physics::PhysicsWorld>()) {
        // Tiles of 100 m rather than one huge box: the world's ray test loses millimetres per
        // hundred metres of box size, which a resting suspension feels.
        for (int x = -2; x < 2; ++x) {
            for (int z = -2; z < 2; ++z) {
                auto& tile = engine->CreateObject("Ground");
                tile.transform().SetPosition({100.0f * static_cast<float>(x) + 50.0f, -0.5f,
                                              100.0f * static_cast<float>(z) + 50.0f});
                tile.AddComponent<physics::BoxCollider>(engine::Vector3{}, engine::Vector3{100.0f, 1.0f, 100.0f})
                    .SetMaterial("asphalt");
            }
        }
    }
    ~CarTest() override {
        engine.reset(); // objects leave the world before it goes
        world.reset();
    }

    // A car at rest on the ground at `position`, driven by `driver`.
    carkit::CarController& MakeCar(const carkit::CarTuning& tuning = {}, engine::Vector3 position = {},
                                   const std::string& name = "Car") {
        auto& root = engine->CreateObject(name);
        root.transform().SetPosition(position);
        auto& car = carkit::CarBuilder::Build(root, tuning);
        car.inputProvider = driver;
        return car;
    }

    // Runs 60 fps frames until `done` holds or `maxSeconds` pass; returns the seconds it took
    // (maxSeconds when it never held). `each` runs after every frame.
    template <typename Done, typename Each>
    float RunUntil(Done done, float maxSeconds, Each each) {
        constexpr float kFrame = 1.0f / 60.0f;
        int frames = 0;
        while (frames * kFrame < maxSeconds) {
            Frames(1);
            ++frames;
            each();
            if (done()) return frames * kFrame;
        }
        return maxSeconds;
    }
    template <typename Done>
    float RunUntil(Done done, float maxSeconds) {
        return RunUntil(done, maxSeconds, [] {});
    }
    // Full throttle until the car does `kmh`; the seconds it took.
    float AccelerateTo(carkit::CarController& car, float kmh, float maxSeconds = 20.0f) {
        driver->inputs = {};
        driver->inputs.throttleInput = 1.0f;
        return RunUntil([&] { return car.speed() >= kmh; }, maxSeconds);
    }

    std::unique_ptr<physics::PhysicsWorld> world;
    std::shared_ptr<ScriptedDriver> driver = std::make_shared<ScriptedDriver>();
};

} // namespace carkit_test
