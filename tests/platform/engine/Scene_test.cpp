/*
 * Checks scene loading, object lookup, templates and reparenting against a fixture engine with two
 * registered scenes. A scene is registered with a builder that creates its objects when it is
 * loaded. A requested load is followed by a stepped frame before its result is read, so the tests
 * go request, `Frames`, then lookup. Objects that may be destroyed on the way are watched through
 * `Ref`.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Script.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Marker : Script {
    int created = 0;
    void OnCreated() override { ++created; }
};

class SceneTest : public testing_support::EngineTest {
protected:
    SceneTest() {
        engine->RegisterScene(0, "First", [](Scene&) { GameObject::Create("first-object").AddComponent<Marker>(); });
        engine->RegisterScene(1, "Menu", [](Scene&) { GameObject::Create("menu-object"); });
    }
};

TEST_F(SceneTest, KeptObjectSurvivesASceneLoadOthersDoNot) {
    engine->LoadScene(0);
    Frames(1);
    GameObject* first = Engine::FindObject("first-object");
    ASSERT_NE(first, nullptr);
    GameObject& kept = GameObject::Create("kept");
    Engine::KeepAcrossLoads(kept);
    // A `Ref` turns false when its object is destroyed, so it can be tested after the load, where
    // the raw `first` pointer could not be used.
    Ref<GameObject> keptRef(kept), firstRef(first);
    engine->LoadScene("Menu");
    Frames(1);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(engine->GetActiveScene().name(), "Menu");
    EXPECT_NE(Engine::FindObject("menu-object"), nullptr);
}

TEST_F(SceneTest, LoadedAndActiveSceneEvents) {
    std::vector<std::string> seen;
    engine->sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) { seen.push_back("loaded " + s.name()); });
    engine->activeSceneChanged.Subscribe([&](Scene& a, Scene& b) { seen.push_back(a.name() + "->" + b.name()); });
    engine->LoadScene(0);
    Frames(1);
    // The order matters to subscribers: the loaded event comes first, and only then does the
    // active scene change from the initial "Untitled".
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded First", "Untitled->First"}));
}

TEST_F(SceneTest, AsyncLoadWaitsForActivation) {
    auto load = engine->LoadSceneAsync(1, LoadSceneMode::Single, 3);
    ASSERT_TRUE(load);
    load->allowSceneActivation = false;
    Frames(5);
    EXPECT_FALSE(load->isDone());
    // Progress stops at 0.9 while activation is held back, so a loader that waits for 1.0 before
    // allowing activation would wait forever.
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(Engine::FindObject("menu-object"), nullptr);
    load->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_NE(Engine::FindObject("menu-object"), nullptr);
    ASSERT_NE(load->scene(), nullptr);
    EXPECT_EQ(load->scene()->name(), "Menu");
    engine->LoadScene(0);
    Frames(1);
    EXPECT_EQ(load->scene(), nullptr) << "an unloaded scene is not handed out";
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
    engine->LoadScene(42);
    // Both ways of asking fail softly: the index is reported in the log, and the asynchronous call
    // returns null, which callers must check.
    EXPECT_EQ(engine->LoadSceneAsync("Nowhere"), nullptr);
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not in the build"));
}

TEST_F(SceneTest, FindFirstSeesActiveObjectsOnly) {
    GameObject& a = GameObject::Create("a");
    a.AddComponent<Marker>();
    a.SetActive(false);
    GameObject& b = GameObject::Create("b");
    auto& mb = b.AddComponent<Marker>();
    EXPECT_EQ(Engine::FindFirst<Marker>(), &mb);
    EXPECT_EQ(Engine::FindAll<Marker>().size(), 1u);
}

TEST_F(SceneTest, TemplatesBuildWholeTreesBeforeCreationHooks) {
    // -1 means the hook never ran, 0 that it ran before the tree was complete.
    int childrenSeen = -1;
    struct Probe : Script {
        int* seen = nullptr;
        void OnCreated() override { *seen = transform().childCount(); }
    };
    engine->RegisterTemplate("Player Cars/Test", [&](GameObject& root) {
        // The probe is added before the wheel and its pointer is set only after `AddComponent`
        // returns. `OnCreated` can therefore read both only because it is held back until the
        // builder is done.
        root.AddComponent<Probe>().seen = &childrenSeen;
        GameObject::Create("Wheel", &root.transform());
    });
    GameObject& parent = GameObject::Create("parent");
    GameObject* car = engine->Instantiate("Player Cars/Test", {1, 2, 3}, Quaternion::identity(), &parent.transform());
    ASSERT_NE(car, nullptr);
    // The object is named after the last part of the template path.
    EXPECT_EQ(car->name(), "Test");
    EXPECT_EQ(childrenSeen, 1);
    EXPECT_EQ(car->transform().parent(), &parent.transform());
    EXPECT_EQ(car->transform().Find("Wheel")->gameObject().name(), "Wheel");
    EXPECT_EQ(engine->Instantiate("Player Cars/Missing"), nullptr);
}

TEST_F(SceneTest, TransformKeepsWorldPoseWhenReparented) {
    GameObject& p = GameObject::Create("p");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject& c = GameObject::Create("c");
    c.transform().SetPosition({10, 0, 5});
    c.transform().SetParent(&p.transform());
    Vector3 world = c.transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);
    // The parent stands at (10, 0, 0), so the child's world offset is (0, 0, 5). After 90 degrees
    // of yaw the parent's x axis points along world -z, which gives a local x of -5.
    Vector3 local = c.transform().localPosition();
    EXPECT_NEAR(local.x, -5, 1e-4) << "90 degrees of yaw turn +z of the world into -x of the parent";
    Vector3 fwd = p.transform().forward();
    EXPECT_NEAR(fwd.x, 1, 1e-4);
}

} // namespace
