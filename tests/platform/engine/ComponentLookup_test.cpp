/*
 * Checks that looking up a component by type stays right when the answer is remembered between
 * calls. The tests ask first, then add or destroy components, and ask again, both for a type that
 * was found and for one that was missing. Lookups by exact type, by base class and by an interface
 * outside the component classes are covered.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;

namespace {

// The id tells instances apart, so a test can see which wheel a lookup returned and not just that
// there was one.
struct Wheel : Script {
    explicit Wheel(int id_ = 0) : id(id_) {}
    int id;
};
struct SteeredWheel final : Wheel {
    using Wheel::Wheel;
};

// An interface that is not a component, reached through a second base.
struct Tuned {
    virtual ~Tuned() = default;
    virtual int Level() const = 0;
};
struct Tuning final : Script, Tuned {
    int Level() const override { return 3; }
};

using ComponentLookupTest = testing_support::EngineTest;

// Each case asks once (so the answer is kept), changes the object, and asks again.
TEST_F(ComponentLookupTest, AKeptAnswerFollowsTheObjectsComponents) {
    struct Case {
        const char* label;
        std::function<void(GameObject&, Engine&)> change;
        int expectedId;  // -1: none
    };
    // With two wheels present the first one added wins, hence id 1 in the second case.
    const std::vector<Case> cases = {
        {"nothing changes", [](GameObject&, Engine&) {}, 1},
        {"a second wheel is added", [](GameObject& o, Engine&) { o.AddComponent<Wheel>(2); }, 1},
        {"the wheel is destroyed at the frame's end",
         [](GameObject& o, Engine&) { Engine::Destroy(o.GetComponent<Wheel>()); }, -1},
        {"the wheel is destroyed and another added",
         [](GameObject& o, Engine&) {
             // This destroy is deferred, so the old wheel still exists when the new one is added.
             // The lookup must skip it already and return id 3, a derived type found through its
             // base.
             Engine::Destroy(o.GetComponent<Wheel>());
             o.AddComponent<SteeredWheel>(3);
         },
         3},
        {"the wheel is destroyed now", [](GameObject& o, Engine&) { Engine::DestroyImmediate(o.GetComponent<Wheel>()); }, -1},
        {"the wheel goes after a frame and another is added",
         [](GameObject& o, Engine& e) {
             // Here the frame completes the removal before wheel 4 arrives, unlike the case above
             // where both exist for a moment.
             Engine::Destroy(o.GetComponent<Wheel>());
             e.StepFrames(1);
             o.AddComponent<Wheel>(4);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject& o = GameObject::Create(c.label);
        o.AddComponent<Wheel>(1);
        ASSERT_NE(o.GetComponent<Wheel>(), nullptr);
        c.change(o, *engine);
        Wheel* now = o.GetComponent<Wheel>();
        // Checked before and after a frame: a wheel marked for destruction must be gone from
        // lookups at once, and the real removal at the frame's end must not change the answer.
        EXPECT_EQ(now ? now->id : -1, c.expectedId);
        Frames(1);
        now = o.GetComponent<Wheel>();
        EXPECT_EQ(now ? now->id : -1, c.expectedId);
    }
}

TEST_F(ComponentLookupTest, AMissingPartIsFoundOnceAdded) {
    GameObject& o = GameObject::Create("car");
    // These two calls may leave "none" as the remembered answer, which adding a matching component
    // has to replace.
    EXPECT_EQ(o.GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(o.GetComponent<Tuned>(), nullptr);
    o.AddComponent<SteeredWheel>(7);
    auto& tuning = o.AddComponent<Tuning>();
    ASSERT_NE(o.GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(o.GetComponent<Wheel>()->id, 7);
    // The interface's own address, not the component's.
    EXPECT_EQ(o.GetComponent<Tuned>(), static_cast<Tuned*>(&tuning));
    EXPECT_EQ(o.GetComponent<Tuned>()->Level(), 3);
    EXPECT_EQ(o.GetComponent<SteeredWheel>()->id, 7);
}

} // namespace
