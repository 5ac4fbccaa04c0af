/*
 * Exercises how a Singleton finds, creates, keeps and discards its instance, using small script
 * types in a running engine. Tests either place a component themselves or let Instance() make one,
 * then run frames so that pending removals take effect. Results are read from the engine's object
 * lookups and the captured log. An object made by Instance() carries the class name while placed
 * ones get other names, so the name tells which path was taken.
 */
#include "shell/Singleton.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/support/EngineFixture.h"

#include <string_view>

namespace {

class Gadget final : public Orvanta::Singleton<Gadget> {
public:
    static constexpr std::string_view kClassName = "Gadget";
};

// Calls Instance() from its own creation hook, as a derived set-up step may: needs the re-entrant lock.
class Chatty final : public Orvanta::Singleton<Chatty> {
public:
    static constexpr std::string_view kClassName = "Chatty";
    Chatty* seenInHook = nullptr;

protected:
    void HandleCreated() override {
        // The base hook runs first; the Instance() call after it is nested in the outer Instance()
        // that is still creating this object.
        Singleton::HandleCreated();
        seenInHook = &Instance();
    }
};

// Has no behaviour of its own. Its disappearance shows that a duplicate loses its whole object and
// not just the Gadget component.
class Bystander final : public engine::Script {};

class SingletonTest : public testing_support::EngineTest {
protected:
    // As a scene builder places it: the setting is made before the creation hook runs.
    Gadget& Place(const std::string& objectName, bool persist = false) {
        // Without the suspension the creation hook could run inside AddComponent, while the
        // persist flag still has its default.
        engine->SuspendActivation();
        auto& g = engine::GameObject::Create(objectName).AddComponent<Gadget>();
        g.SetShouldPersist(persist);
        engine->ResumeActivation();
        return g;
    }
    void LoadOtherScene() {
        // The builder is empty, so a Gadget found alive afterwards was carried over and not
        // rebuilt.
        engine->RegisterScene(1, "Other", [](engine::Scene&) {});
        engine->LoadScene(1);
        Frames(1);
    }
};

TEST_F(SingletonTest, ReturnsTheActiveInstanceOfTheScene) {
    auto& placed = Place("Placed");
    EXPECT_EQ(&Gadget::Instance(), &placed);
    // An object called "Gadget" here would mean Instance() had made a second one despite the
    // placed one.
    EXPECT_EQ(engine::Engine::FindObject("Gadget"), nullptr);
}

TEST_F(SingletonTest, CreatesOneObjectNamedAfterTheClassWhenNoneExists) {
    Gadget& created = Gadget::Instance();
    EXPECT_EQ(created.gameObject().name(), "Gadget");
    EXPECT_EQ(&Gadget::Instance(), &created);
    EXPECT_EQ(engine::Engine::FindAll<Gadget>().size(), 1u);
}

TEST_F(SingletonTest, CreationHookMayAskForTheInstanceItself) {
    Chatty& chatty = Chatty::Instance();
    EXPECT_EQ(chatty.seenInHook, &chatty);
    EXPECT_EQ(engine::Engine::FindAll<Chatty>().size(), 1u);
}

TEST_F(SingletonTest, SecondInstanceWarnsAndLosesItsWholeObject) {
    auto& first = Place("First");
    auto& second = Place("Second");
    // Relies on the duplicate staying alive until the next frame, although its creation hook has
    // already run.
    second.gameObject().AddComponent<Bystander>();
    Frames(1);
    EXPECT_EQ(log.Count("Duplicate instance of Gadget detected. Destroying Second."), 1) << log.Dump();
    EXPECT_EQ(engine::Engine::FindObject("Second"), nullptr);
    EXPECT_TRUE(engine::Engine::FindAll<Bystander>().empty());
    EXPECT_EQ(&Gadget::Instance(), &first);
}

TEST_F(SingletonTest, DuplicatesInOneSceneKeepTheFirstCreated) {
    // Both objects exist before either creation hook runs, so the outcome rests on hook order: A
    // registers first, and B is the one reported and removed.
    engine->RegisterScene(0, "Two", [](engine::Scene&) {
        engine::GameObject::Create("A").AddComponent<Gadget>();
        engine::GameObject::Create("B").AddComponent<Gadget>();
    });
    engine->LoadScene(0);
    Frames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Duplicate instance of Gadget detected. Destroying B."));
    EXPECT_EQ(Gadget::Instance().gameObject().name(), "A");
}

TEST_F(SingletonTest, PersistenceFollowsTheObjectsSetting) {
    struct Case {
        const char* label;
        bool placed;
        bool persist;
        bool survives;
    } cases[] = {
        {"placed, persisting", true, true, true},
        {"placed, not persisting", true, false, false},
        {"created by Instance", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Resetting first destroys the old engine before the new one is built. Plain assignment
        // would construct the new engine while the old one and its Gadget were still alive.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        Gadget* g = c.placed ? &Place("Placed", c.persist) : &Gadget::Instance();
        // The raw pointer may dangle after the scene load; the Ref turns false when its object is
        // gone, so it can be tested.
        engine::Ref<Gadget> ref(g);
        LoadOtherScene();
        EXPECT_EQ(static_cast<bool>(ref), c.survives);
    }
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedTheNextCallFindsOrCreatesAnother) {
    auto& first = Place("First");
    EXPECT_EQ(&Gadget::Instance(), &first);
    // Immediate destruction, because Instance() must see the object gone without a frame in
    // between.
    engine::Engine::DestroyImmediate(&first.gameObject());
    auto& second = Place("Second");
    EXPECT_EQ(&Gadget::Instance(), &second);
    engine::Engine::DestroyImmediate(&second.gameObject());
    EXPECT_EQ(Gadget::Instance().gameObject().name(), "Gadget");
}

TEST_F(SingletonTest, InactiveInstanceIsNotFoundAndLaterGoesAsADuplicate) {
    auto& sleeper = engine::GameObject::Create("Sleeper");
    sleeper.SetActive(false);
    sleeper.AddComponent<Gadget>();
    // The search passes over the inactive Sleeper, so a second Gadget is created under the class
    // name.
    Gadget& created = Gadget::Instance();
    EXPECT_EQ(created.gameObject().name(), "Gadget");
    // Activation runs Sleeper's creation hook for the first time, and by then the created Gadget
    // holds the place.
    sleeper.SetActive(true);
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Duplicate instance of Gadget detected. Destroying Sleeper."));
    EXPECT_EQ(engine::Engine::FindObject("Sleeper"), nullptr);
    EXPECT_EQ(&Gadget::Instance(), &created);
}

TEST_F(SingletonTest, InstanceAskedWhileASceneIsBuiltRegistersWithoutAWarning) {
    Gadget* during = nullptr;
    engine->RegisterScene(0, "Asks", [&](engine::Scene&) {
        engine::GameObject::Create("Placed").AddComponent<Gadget>();
        during = &Gadget::Instance();  // creation hooks have not run yet
    });
    engine->LoadScene(0);
    Frames(1);
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(during->gameObject().name(), "Placed");
    // When Placed's hook runs after the build, the registered instance is Placed itself, which
    // must not count as a duplicate.
    EXPECT_FALSE(log.Contains("Duplicate instance"));
}

} // namespace
