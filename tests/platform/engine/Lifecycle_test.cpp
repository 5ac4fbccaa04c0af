/*
 * Checks when the engine calls a script's hooks and in which order, by having scripts append
 * labelled entries to one shared list that is compared with the expected sequence. The tests cover
 * creation, enabling, starting, the frame and physics walks, deferred destruction and quitting,
 * and then how the time scale affects frame time and fixed steps. Several tests clear the list
 * after a few warm-up frames, so that just the hooks of interest remain in it.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Global so that the recorder and the scripts local to a test can write to one sequence. It
// outlives each test, so the fixture clears it.
std::vector<std::string> g_events;

class Recorder : public Script {
public:
    explicit Recorder(std::string label_ = "r") : label(std::move(label_)) {}
    std::string label;
    // The two flags make a hook change the script's own state while the engine is still calling
    // it. Each must be set before its hook runs.
    bool destroySelfOnCreate = false;
    bool disableOnStart = false;

protected:
    void OnCreated() override {
        g_events.push_back(label + ":created");
        if (destroySelfOnCreate) Engine::Destroy(&gameObject());
    }
    void OnEnabled() override { g_events.push_back(label + ":enabled"); }
    void OnStarted() override {
        g_events.push_back(label + ":started");
        if (disableOnStart) SetEnabled(false);
    }
    void OnFrame() override { g_events.push_back(label + ":frame"); }
    void OnAfterFrame() override { g_events.push_back(label + ":after"); }
    void OnDisabled() override { g_events.push_back(label + ":disabled"); }
    void OnDestroyed() override { g_events.push_back(label + ":destroyed"); }
};

class LifecycleTest : public testing_support::EngineTest {
protected:
    LifecycleTest() { g_events.clear(); }
};

TEST_F(LifecycleTest, HooksRunInOrderForATableOfObjects) {
    struct Case {
        const char* label;
        bool objectActive;
        bool componentEnabled;
        std::vector<std::string> expected;  // after 1 frame then destroy + 1 frame
    };
    // A disabled script on an active object is created and destroyed but never enabled, so it gets
    // no disabled call either. On an inactive object nothing is created, and so nothing is
    // reported as destroyed.
    const std::vector<Case> cases = {
        {"a", true, true, {"created", "enabled", "started", "frame", "after", "disabled", "destroyed"}},
        {"b", true, false, {"created", "destroyed"}},
        {"c", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_events.clear();
        GameObject& o = GameObject::Create(c.label);
        o.SetActive(c.objectActive);
        // Adding a disabled script: build inactive, set the flag, then activate as scenes do.
        engine->SuspendActivation();
        // With activation suspended no hook has run yet, so the flag is in place before the engine
        // first looks at it. Without the suspension, case b would be enabled on being added.
        auto& r = o.AddComponent<Recorder>(c.label);
        r.SetEnabled(c.componentEnabled);
        engine->ResumeActivation();
        Frames(1);
        Engine::Destroy(&o);
        // The pending destroy is carried out in this frame. The expected list holds a single frame
        // and after pair, so the doomed script gets no further frame hooks here.
        Frames(1);
        std::vector<std::string> expected;
        for (const auto& e : c.expected) expected.push_back(std::string(c.label) + ":" + e);
        EXPECT_EQ(g_events, expected);
    }
}

TEST_F(LifecycleTest, DestroyedInCreationHookSkipsStartAndFrames) {
    GameObject& p = GameObject::Create("doomed");
    // The creation hook would otherwise run inside AddComponent, before the flag below could be
    // set.
    engine->SuspendActivation();
    auto& r = p.AddComponent<Recorder>();
    r.destroySelfOnCreate = true;
    engine->ResumeActivation();
    Frames(2);
    // The script was never enabled, so there is no disabled entry before the destroyed one.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:created", "r:destroyed"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameHookAndResumesWhenEnabled) {
    auto& r = GameObject::Create("o").AddComponent<Recorder>();
    // Setting this after AddComponent is early enough, because the start hook waits for the next
    // frame.
    r.disableOnStart = true;
    Frames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:created", "r:enabled", "r:started", "r:disabled"}));
    g_events.clear();
    r.SetEnabled(true);
    Frames(1);
    // There is no second started entry: a script starts once, and enabling it again just resumes
    // its frame hooks.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:enabled", "r:frame", "r:after"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildren) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.transform());
    auto& r = child.AddComponent<Recorder>();
    Frames(1);
    g_events.clear();
    parent.SetActive(false);
    // The script's own flag was not touched. An inactive parent is enough to make this false.
    EXPECT_FALSE(r.isActiveAndEnabled());
    Frames(1);
    parent.SetActive(true);
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r:disabled", "r:enabled", "r:frame", "r:after"}));
}

TEST_F(LifecycleTest, HandleIsFalseAfterDestroyButNotBefore) {
    GameObject& o = GameObject::Create("o");
    auto& r = o.AddComponent<Recorder>();
    // The plain references o and r dangle once the object is gone, so after the frame the test
    // asks the handles alone.
    Ref<GameObject> objectRef(o);
    Ref<Recorder> componentRef(r);
    Engine::Destroy(&o);
    EXPECT_TRUE(objectRef) << "destroy is deferred to the end of the frame";
    EXPECT_TRUE(o.IsDestroying());
    Frames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    GameObject& o = GameObject::Create("o");
    Ref<GameObject> ref(o);
    Engine::Destroy(&o, 0.5f);
    // Checks at about 0.4 and 0.6 seconds, a tenth to either side of the delay, so that rounding
    // to whole frames cannot decide the result.
    Seconds(0.4f);
    EXPECT_TRUE(ref);
    Seconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
    GameObject& o = GameObject::Create("o");
    auto& r = o.AddComponent<Recorder>();
    Frames(1);
    Engine::Destroy(&r);
    Frames(1);
    // Using o here relies on the object outliving its component.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_events.back(), "r:destroyed");
}

TEST_F(LifecycleTest, ScriptAddedDuringAFrameStartsNextFrame) {
    struct Spawner : Script {
        bool spawned = false;
        void OnFrame() override {
            // Without this guard the second frame would spawn another script and add its entries
            // to the list.
            if (spawned) return;
            spawned = true;
            GameObject::Create("late").AddComponent<Recorder>("late");
        }
    };
    GameObject::Create("s").AddComponent<Spawner>();
    Frames(1);
    // Creation and enabling happen at once, inside the spawner's own frame hook, while the start
    // hook waits for the next frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"late:created", "late:enabled"}));
    Frames(1);
    EXPECT_EQ(g_events.at(2), "late:started");
}

// Scripts with nothing to do in some hooks sit among busy ones; the busy ones keep their order in
// every hook, and one enabled again by another's hook joins that very walk, after the others.
TEST_F(LifecycleTest, HooksKeepTheirOrderAsScriptsComeAndGo) {
    struct Quiet : Script {};
    struct Waker : Script {
        Script* toWake = nullptr;
        void OnFrame() override {
            g_events.push_back("waker:frame");
            if (toWake && !toWake->enabled()) toWake->SetEnabled(true);
        }
    };
    GameObject::Create("q1").AddComponent<Quiet>();
    auto& a = GameObject::Create("a").AddComponent<Recorder>("a");
    GameObject::Create("q2").AddComponent<Quiet>();
    auto& waker = GameObject::Create("w").AddComponent<Waker>();
    auto& b = GameObject::Create("b").AddComponent<Recorder>("b");
    Frames(2);
    // The warm-up frames take the created, enabled and started entries out of the comparison.
    g_events.clear();
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:frame", "waker:frame", "b:frame", "a:after", "b:after"}));

    a.SetEnabled(false);
    waker.toWake = &a;
    g_events.clear();
    Frames(1);
    // The waker runs first and enables a, which is logged on the spot. Script a has lost its old
    // place and now comes after b, and the after-frame walk keeps this new order.
    EXPECT_EQ(g_events, (std::vector<std::string>{"waker:frame", "a:enabled", "b:frame", "a:frame", "b:after", "a:after"}));
}

// A physics step runs its scripts type by type (each type where its first script started, a type's
// scripts in the order they started), so one type's code serves every car before the next type's.
// One enabled again during the walk is called in it, after the others, and joins its type next step.
TEST_F(LifecycleTest, PhysicsStepsRunScriptsTypeByType) {
    struct Drive : Script {
        std::string label;
        void OnPhysicsStep() override { g_events.push_back(label + ":drive"); }
    };
    struct Assist : Script {
        std::string label;
        Script* toWake = nullptr;
        void OnPhysicsStep() override {
            g_events.push_back(label + ":assist");
            if (toWake && !toWake->enabled()) toWake->SetEnabled(true);
        }
    };
    Assist* firstAssist = nullptr;
    for (const char* car : {"1", "2"}) {
        auto& object = GameObject::Create(car);
        object.AddComponent<Drive>().label = car;
        auto& assist = object.AddComponent<Assist>();
        assist.label = car;
        // Remembers the assist of car 1, which later wakes the drive of car 3 in the middle of a
        // step.
        if (!firstAssist) firstAssist = &assist;
    }
    // This drive is added after both assists, so a walk in plain starting order would call it
    // last. Grouping by type puts it third, right behind the other drives.
    auto& late = GameObject::Create("3").AddComponent<Drive>();
    late.label = "3";
    const float step = Time::fixedDeltaTime();
    // With the frame as long as the fixed step, each frame runs one physics step and the list
    // shows exactly one walk.
    Frames(2, step);
    g_events.clear();
    Frames(1, step);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:drive", "2:drive", "3:drive", "1:assist", "2:assist"}));

    late.SetEnabled(false);
    firstAssist->toWake = &late;
    g_events.clear();
    Frames(1, step);
    // By the time the first assist wakes it, the drives have already been walked, so 3 is called
    // at the end of this step. In the next step it is back among the drives.
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:drive", "2:drive", "1:assist", "2:assist", "3:drive"}));
    g_events.clear();
    Frames(1, step);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:drive", "2:drive", "3:drive", "1:assist", "2:assist"}));
}

TEST_F(LifecycleTest, QuitRunsQuitHooksThenDestroysEverything) {
    struct Quitter : Script {
        void OnApplicationQuit() override { g_events.push_back("quit"); }
        void OnDestroyed() override { g_events.push_back("destroyed"); }
    };
    GameObject::Create("q").AddComponent<Quitter>();
    Frames(1);
    engine->Quit();
    // No frame is run after Quit, so the call itself must have destroyed the object, after the
    // quit hook.
    EXPECT_EQ(g_events, (std::vector<std::string>{"quit", "destroyed"}));
}

TEST_F(LifecycleTest, TimeScaleScalesFrameTimeButNotUnscaled) {
    Time::SetTimeScale(0.5f);
    Frames(60);
    // Sixty frames make one second of real time, which at half scale is 0.5 seconds of game time.
    EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::deltaTime(), 0.5f / 60.0f, 1e-6f);
}

TEST_F(LifecycleTest, FixedStepsRunEveryTwentyMillisecondsOfScaledTime) {
    struct Stepper : Script {
        int steps = 0;
        float seenDelta = 0;
        void OnPhysicsStep() override {
            ++steps;
            // Inside a physics step the delta time reads as the fixed step, not as the length of
            // the frame.
            seenDelta = Time::deltaTime();
        }
    };
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    Frames(60);
    // One second of frames divided into steps of 0.02 seconds gives 50 steps, fewer than the 60
    // frames, so some frames run none.
    EXPECT_EQ(s.steps, 50);
    EXPECT_FLOAT_EQ(s.seenDelta, 0.02f);
    Time::SetTimeScale(0.0f);
    Frames(60);
    // At scale zero no game time builds up, so sixty more frames add no step.
    EXPECT_EQ(s.steps, 50);
}

} // namespace
