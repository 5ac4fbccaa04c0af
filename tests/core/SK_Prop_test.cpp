/*
 * Checks that a prop starts asleep in a physics world and hangs in mid air until touched.
 */
#include "core/SK_Prop.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PropTest : public testing_support::EngineTest {
protected:
    ~PropTest() override {
        // Bodies go with the engine, before the world that holds them.
        engine.reset();
        world.reset();
    }
    std::unique_ptr<physics::PhysicsWorld> world = std::make_unique<physics::PhysicsWorld>();
};

TEST_F(PropTest, APropRestsAsleepFromTheStart) {
    auto& crate = engine::GameObject::Create("Crate");
    crate.transform().SetPosition({0, 5, 0});
    crate.AddComponent<physics::BoxCollider>(engine::Vector3{}, engine::Vector3{1, 1, 1});
    auto& body = crate.AddComponent<physics::Rigidbody>();
    crate.AddComponent<SK_Prop>();
    Frames(1);
    EXPECT_TRUE(body.IsSleeping());
    // Half a second, in which an awake body would fall more than a metre under normal gravity.
    Frames(30);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 5.0f) << "asleep in mid air until something touches it";
}

} // namespace
