/*
 * Drives a car into a trigger volume and checks who is sent back: a car with both the player tag
 * and a scorer lands near the first spawn point, while an object missing either one keeps going.
 * The fixture lays out the ground, one spawn point, the manager that lists it and the volume; each
 * test then launches a body through Slider and steps 60 frames.
 */
#include "core/SK_CheckOutOfBounds.h"
#include "core/SK_GameplayManager.h"
#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarBuilder.h"
#include "platform/carkit/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class OutOfBoundsTest : public testing_support::EngineTest {
protected:
    OutOfBoundsTest() {
        physics::PhysicsWorld::Get();
        engine::GameObject& ground = engine::GameObject::Create("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<physics::BoxCollider>().SetSize({100, 1, 100});
        spawn.transform().SetPosition({5, 0, 5});
        auto& manager = engine::GameObject::Create("Manager").AddComponent<SK_GameplayManager>();
        manager.spawnPoints.push_back(engine::Ref<engine::Transform>(spawn.transform()));
        engine::GameObject& volume = engine::GameObject::Create("Out of bounds");
        // The box is 4 wide around x = 40, so its near face is at x = 38. Slider starts at x = 30
        // and, at 20 m/s, gets there in about 0.4 s, well inside the 60 frames.
        volume.transform().SetPosition({40, 1, 0});
        auto& box = volume.AddComponent<physics::BoxCollider>();
        box.SetSize({4, 4, 40});
        box.SetIsTrigger(true);
        volume.AddComponent<SK_CheckOutOfBounds>();
    }

    // A body sliding into the volume at 20 m/s.
    engine::GameObject& Slider(const char* name, const char* tag, bool withScorer) {
        engine::GameObject& car = engine::GameObject::Create(name);
        carkit::CarBuilder::Build(car, carkit::CarTuning{});
        car.SetTag(tag);
        if (withScorer) car.AddComponent<SK_PlayerManager>().useDriftAssister = false;
        car.transform().SetPosition({30, 0.5f, 0});
        Frames(2);
        car.GetComponent<physics::Rigidbody>()->SetVelocity({20, 0, 0});
        return car;
    }

    // Initialised before the constructor body runs, which already moves it and hands its transform
    // to the manager.
    engine::GameObject& spawn = engine::GameObject::Create("Spawn 0");
};

TEST_F(OutOfBoundsTest, APlayerCarIsCarriedBackToTheFirstSpawnPoint) {
    engine::GameObject& car = Slider("Car", "Player", true);
    Frames(60);
    engine::Vector3 p = car.transform().position();
    EXPECT_LT(engine::Vector3::Distance({p.x, 0, p.z}, {5, 0, 5}), 3.0f) << p.x << ", " << p.z;
}

TEST_F(OutOfBoundsTest, OtherObjectsAreLeftAlone) {
    struct Case {
        const char* tag;
        bool scorer;
    };
    // Each row lacks just one of the two conditions, so a check that dropped either would fail
    // here.
    for (const Case& c : {Case{"Untagged", true}, Case{"Player", false}}) {
        SCOPED_TRACE(c.tag);
        engine::GameObject& car = Slider("Other", c.tag, c.scorer);
        Frames(60);
        EXPECT_GT(car.transform().position().x, 40.0f) << "it must have driven into the volume";
        // Removed at once, so that the next row's car starts on a clear lane.
        engine::Engine::DestroyImmediate(&car);
    }
}

} // namespace
