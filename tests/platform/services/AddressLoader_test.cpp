/*
 * Walks scene handles of the shared loader through loading, activation, unloading and release.
 * Loading and activation are separate steps: a load ends with a result, and the scene appears only
 * after ActivateAsync on that result and further frames. Unloading also runs on frames, so the
 * tests step the engine between a call and its effect. LiveHandles at zero shows that a handle was
 * given back.
 */
#include "platform/services/AddressLoader.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadQueue.h"
#include "tests/support/EngineFixture.h"

namespace {

using services::AddressLoader;
using services::LoadOutcome;
using services::OperationStatus;

class AddressLoaderTest : public testing_support::EngineTest {
protected:
    // The loader and the main thread queue outlive a test, so scripted outcomes, handles and
    // queued calls from an earlier one are cleared before the scene is registered.
    AddressLoaderTest() {
        loader().Reset();
        engine::MainThreadQueue::Drain();
        engine->RegisterSceneByName("Menu", [](engine::Scene&) { engine::GameObject::Create("In Menu"); });
    }
    AddressLoader& loader() { return AddressLoader::Default(); }
    std::shared_ptr<services::SceneLoadHandle> Load(const char* address = "Menu") {
        return loader().LoadSceneAsync(address, engine::LoadSceneMode::Single, false, 100, true);
    }
    bool MenuUp() { return engine::Engine::FindObject("In Menu") != nullptr; }
};

TEST_F(AddressLoaderTest, LoadCountsFramesThenWaitsForActivation) {
    loader().SetLoadOutcome("Menu", LoadOutcome::After(2));
    auto handle = Load();
    EXPECT_FALSE(handle->isDone());
    EXPECT_EQ(handle->Result(), nullptr);
    Frames(2);
    ASSERT_TRUE(handle->isDone());
    EXPECT_EQ(handle->status(), OperationStatus::Succeeded);
    Frames(5);
    EXPECT_FALSE(MenuUp()) << "activation is deferred";
    auto activation = handle->Result()->ActivateAsync();
    // A second request while the first is pending gives back the same operation, not a new one.
    EXPECT_EQ(handle->Result()->ActivateAsync(), activation);
    Frames(2);
    EXPECT_TRUE(activation->isDone());
    EXPECT_TRUE(MenuUp());
    ASSERT_NE(handle->Result()->scene(), nullptr);
}

TEST_F(AddressLoaderTest, UnknownAddressFailsAtOnce) {
    auto handle = Load("Nowhere");
    EXPECT_TRUE(handle->isDone());
    EXPECT_EQ(handle->status(), OperationStatus::Failed);
    EXPECT_NE(handle->error().find("Nowhere"), std::string::npos);
    EXPECT_EQ(handle->Result(), nullptr);
}

TEST_F(AddressLoaderTest, UnloadWaitsForAnActivationUnderWayThenUnloads) {
    auto handle = Load();
    Frames(1);
    auto activation = handle->Result()->ActivateAsync();
    auto unload = loader().UnloadSceneAsync(handle, true);
    int frames = 0;
    // The bound of 20 frames turns an unload that never completes into a failed check instead of a
    // hang.
    while (!unload->isDone() && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(unload->isDone());
    EXPECT_TRUE(activation->isDone());
    EXPECT_FALSE(MenuUp());
    EXPECT_FALSE(handle->isValid());
    EXPECT_EQ(loader().LiveHandles(), 0);
}

TEST_F(AddressLoaderTest, UnloadCompletesForScenesNeverActivatedOrAlreadyGone) {
    // Never activated, still loading.
    loader().SetLoadOutcome("Menu", LoadOutcome::Never());
    auto loading = Load();
    auto first = loader().UnloadSceneAsync(loading, true);
    Frames(1);
    EXPECT_TRUE(first->isDone());

    // Activated, then replaced by another load of the engine.
    loader().SetLoadOutcome("Menu", LoadOutcome::After(0));
    // With After(0) the load is done on return, so Result() can be used below without running a
    // frame.
    engine->RegisterScene(3, "Other", [](engine::Scene&) {});
    auto shown = Load();
    (void)shown->Result()->ActivateAsync();
    Frames(2);
    ASSERT_TRUE(MenuUp());
    // The engine's own load takes the scene away behind the loader's back; the handle must still
    // unload and be released.
    engine->LoadScene(3);
    Frames(1);
    auto second = loader().UnloadSceneAsync(shown, true);
    Frames(1);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(loader().LiveHandles(), 0);

    // A released handle: nothing to do.
    auto third = loader().UnloadSceneAsync(shown, true);
    EXPECT_TRUE(third->isDone());
}

TEST_F(AddressLoaderTest, UnloadHappensAtAFrameStartNotInTheCallersHook) {
    auto handle = Load();
    Frames(1);
    (void)handle->Result()->ActivateAsync();
    Frames(2);
    ASSERT_TRUE(MenuUp());
    (void)loader().UnloadSceneAsync(handle, false);
    // The call only queues the unload, so objects of the scene stay usable for the rest of the
    // caller's hook.
    EXPECT_TRUE(MenuUp());
    Frames(1);
    EXPECT_FALSE(MenuUp());
    EXPECT_TRUE(handle->isValid()) << "not released without auto release";
    // Passing false above leaves the handle with the caller, who must release it to bring the live
    // count to zero.
    loader().Release(handle);
    EXPECT_EQ(loader().LiveHandles(), 0);
}

} // namespace
