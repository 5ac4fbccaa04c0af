/*
 * Checks how the manager loads, holds and releases one addressable scene at a time, using a loader
 * whose outcomes are set in frames. Each registered scene creates a marker object when it comes
 * up, so looking for "In A" tells whether scene A is really there. A load first lets go of the
 * held scene, waits a frame more, then starts loading and finally activates. Tests step the frames
 * by hand and compare the manager's address and handle, the loader's counters and the log lines.
 * LiveHandles() shows whether a handle was left behind.
 */
#include "shell/AddressablesManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/shell/ShellTest.h"

#include <string>

namespace {

using Orvanta::AddressablesManager;
using services::AddressLoader;
using services::LoadOutcome;

class AddressablesManagerTest : public shell_tests::ShellTest {
protected:
    AddressablesManagerTest() {
        RegisterScenesAAndB();
        // Registered by build index rather than by address, so that a test can replace the held
        // scene without going through the manager.
        engine->RegisterScene(2, "Gameplay", [](engine::Scene&) { engine::GameObject::Create("In Gameplay"); });
        manager = &engine::GameObject::Create("AddressablesManager").AddComponent<AddressablesManager>();
    }

    void RegisterScenesAAndB() {
        for (const char* name : {"A", "B"}) {
            // The lambda captures its own copy of the marker string, since the scene is set up
            // long after this loop iteration has ended.
            std::string marker = std::string("In ") + name;
            engine->RegisterSceneByName(name, [marker](engine::Scene&) { engine::GameObject::Create(marker); });
        }
    }
    // A fresh engine and stand-ins with scenes A and B and a manager, for one case of a table.
    void StartOver() {
        // Destroys the old engine before the new one is constructed; assigning alone would build
        // the second while the first still lived. The manager pointer dangles from here until it
        // is set again below.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        shell_tests::ResetStandIns();
        RegisterScenesAAndB();
        manager = &engine::GameObject::Create("AddressablesManager").AddComponent<AddressablesManager>();
        // Cleared last, so that the case counts only the lines it causes itself.
        log.Clear();
    }

    AddressLoader& loader() { return AddressLoader::Default(); }
    bool SceneUp(const char* name) { return engine::Engine::FindObject(std::string("In ") + name) != nullptr; }
    // Runs frames until the condition holds (at most `limit`); returns how many it took.
    int FramesUntil(const std::function<bool()>& condition, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            // Checked before the frame runs, so a condition that already holds returns 0 and costs
            // no frame.
            if (condition()) return i;
            Frames(1);
        }
        // A non-fatal failure: the calling test is marked as failed but carries on with its
        // remaining checks.
        ADD_FAILURE() << "condition never held";
        return limit;
    }

    AddressablesManager* manager = nullptr;
};

TEST_F(AddressablesManagerTest, UnloadWithNothingHeldDoesNothing) {
    manager->UnloadCurrentScene();
    Frames(3);
    EXPECT_EQ(loader().unloadsStarted(), 0);
    EXPECT_TRUE(manager->currentSceneAddress().empty());
    EXPECT_EQ(manager->currentSceneHandle(), nullptr);
}

// One row of the load table: the outcome set for the loader, and whether the scene is expected to
// come up.
struct LoadCase {
    const char* label;
    LoadOutcome outcome;
    bool activated;
};

TEST_F(AddressablesManagerTest, LoadOutcomes) {
    const LoadCase cases[] = {
        {"done at once", LoadOutcome::After(0), true},
        {"done after 4 frames", LoadOutcome::After(4), true},
        {"fails", LoadOutcome::Failure(2), false},
        {"never completes", LoadOutcome::Never(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row gets a new engine and manager, because a handle held by the previous row would
        // make the next load begin with an unload. Only A is registered, as no other scene is
        // used.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        shell_tests::ResetStandIns();
        engine->RegisterSceneByName("A", [](engine::Scene&) { engine::GameObject::Create("In A"); });
        manager = &engine::GameObject::Create("AddressablesManager").AddComponent<AddressablesManager>();
        log.Clear();
        loader().SetLoadOutcome("A", c.outcome);

        manager->LoadScene("A", engine::LoadSceneMode::Single);
        Frames(2);  // one frame, then one more with nothing held
        EXPECT_EQ(loader().loadsStarted(), 1);
        // The handle is held from the moment the load starts.
        EXPECT_EQ(manager->currentSceneAddress(), "A");
        ASSERT_NE(manager->currentSceneHandle(), nullptr);
        // Far more than the slowest completing row needs, which is 4 frames of loading, so a scene
        // that is still absent is not merely late.
        Frames(20);

        EXPECT_EQ(SceneUp("A"), c.activated);
        EXPECT_EQ(log.Count("Scene 'A' loaded and activated."), c.activated ? 1 : 0);
        // A load that never completes logs neither line, so failure is judged by the outcome kind
        // and not by the missing activation.
        bool failed = c.outcome.kind == LoadOutcome::Kind::Fail;
        EXPECT_EQ(log.Count("Failed to load scene 'A'."), failed ? 1 : 0) << log.Dump();
        // Kept after a failure too, until the next unload.
        EXPECT_EQ(manager->currentSceneAddress(), "A");
        EXPECT_NE(manager->currentSceneHandle(), nullptr);
        manager->UnloadCurrentScene();
        Frames(2);
        // The handle has to be released whatever became of the load, including one that failed or
        // never completed.
        EXPECT_EQ(loader().LiveHandles(), 0);
    }
}

TEST_F(AddressablesManagerTest, InformationLineComesOnlyAfterActivation) {
    manager->LoadScene("A", engine::LoadSceneMode::Single);
    int frames = FramesUntil([&] { return manager->currentSceneHandle() && manager->currentSceneHandle()->isDone(); });
    // The load is not started in the call itself: the routine spends its first frames on the
    // unload step, so the handle cannot be done before two frames have passed.
    EXPECT_GE(frames, 2);
    // A done handle means the loading is finished, not that the scene is active. The log line and
    // the marker object both come in a later frame.
    EXPECT_FALSE(log.Contains("loaded and activated"));
    EXPECT_FALSE(SceneUp("A"));
    FramesUntil([&] { return log.Contains("Scene 'A' loaded and activated."); });
    EXPECT_TRUE(SceneUp("A"));
}

TEST_F(AddressablesManagerTest, UnloadForgetsAtOnceWhileTheLoaderStillWorks) {
    manager->LoadScene("A", engine::LoadSceneMode::Single);
    FramesUntil([&] { return SceneUp("A") && log.Contains("loaded and activated"); });
    loader().SetUnloadOutcome(LoadOutcome::After(3));
    manager->UnloadCurrentScene();
    // The manager drops its address and handle within the call, while the loader needs three more
    // frames. Until then scene A is still up, so an empty address does not mean that the scene is
    // gone.
    EXPECT_TRUE(manager->currentSceneAddress().empty());
    EXPECT_EQ(manager->currentSceneHandle(), nullptr);
    EXPECT_EQ(loader().unloadsStarted(), 1);
    EXPECT_EQ(loader().unloadsCompleted(), 0);
    EXPECT_TRUE(SceneUp("A"));
    Frames(3);
    EXPECT_EQ(loader().unloadsCompleted(), 1);
    EXPECT_FALSE(SceneUp("A"));
    EXPECT_EQ(loader().LiveHandles(), 0);
}

TEST_F(AddressablesManagerTest, NextLoadWaitsForTheUnloadAndOneFrameMore) {
    manager->LoadScene("A", engine::LoadSceneMode::Single);
    FramesUntil([&] { return log.Contains("Scene 'A' loaded and activated."); });
    loader().SetUnloadOutcome(LoadOutcome::After(4));

    manager->LoadScene("B", engine::LoadSceneMode::Single);
    Frames(1);  // the routine's first frame: the unload starts
    EXPECT_EQ(loader().unloadsStarted(), 1);
    int unloadFrames = FramesUntil([&] { return loader().unloadsCompleted() == 1; });
    // The unload outcome was set to four frames and started in the frame before, so exactly four
    // more are counted here.
    EXPECT_EQ(unloadFrames, 4);
    // Still only the load of A; B must not start while A is being unloaded.
    EXPECT_EQ(loader().loadsStarted(), 1);
    EXPECT_FALSE(SceneUp("A"));
    // The routine saw the unload done in that frame, forgot the handle and waits one frame more.
    EXPECT_EQ(manager->currentSceneHandle(), nullptr);
    Frames(1);
    EXPECT_EQ(loader().loadsStarted(), 2);
    EXPECT_EQ(manager->currentSceneAddress(), "B");
    FramesUntil([&] { return log.Contains("Scene 'B' loaded and activated."); });
    EXPECT_TRUE(SceneUp("B"));
    EXPECT_EQ(loader().LiveHandles(), 1);
}

// Starts a second load at different stages of the first. Whichever stage the first has reached, it
// must give way without logging an activation, and its handle must be released.
TEST_F(AddressablesManagerTest, OverlappingLoadsLeaveOnlyTheNewestAndNoOrphanHandle) {
    struct Case {
        const char* label;
        // A's load starts by frame 2 and takes 5 frames. So after 0 frames nothing has started,
        // after 3 it is loading, and after 7 (2 + 5) it is done and on its way to activation.
        int framesBeforeSecond;  // how far the first load has come
    } cases[] = {{"same frame", 0}, {"first still loading", 3}, {"first activating", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StartOver();
        loader().SetLoadOutcome("A", LoadOutcome::After(5));

        manager->LoadScene("A", engine::LoadSceneMode::Single);
        Frames(c.framesBeforeSecond);
        manager->LoadScene("B", engine::LoadSceneMode::Single);
        Frames(30);

        EXPECT_TRUE(SceneUp("B"));
        EXPECT_FALSE(SceneUp("A"));
        EXPECT_EQ(log.Count("Scene 'B' loaded and activated."), 1);
        EXPECT_EQ(log.Count("Scene 'A' loaded and activated."), 0);
        EXPECT_EQ(manager->currentSceneAddress(), "B");
        EXPECT_EQ(loader().LiveHandles(), 1) << "the older handle must be released";
    }
}

// While the routine waits on the unload of A, a second request arrives that would also let go of
// the held scene. The unload already running has to be recognised, or A's handle would be released
// twice.
TEST_F(AddressablesManagerTest, AHandleBeingUnloadedIsUnloadedOnlyOnce) {
    struct Case {
        const char* label;
        bool loadAgain;  // else the held scene is let go while the routine waits on its unload
    } cases[] = {{"a newer load", true}, {"an unload", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StartOver();
        manager->LoadScene("A", engine::LoadSceneMode::Single);
        FramesUntil([&] { return log.Contains("Scene 'A' loaded and activated."); });
        loader().SetUnloadOutcome(LoadOutcome::After(4));

        manager->LoadScene("B", engine::LoadSceneMode::Single);
        Frames(2);  // the routine waits on the unload of A
        ASSERT_EQ(loader().unloadsStarted(), 1);
        if (c.loadAgain) manager->LoadScene("B", engine::LoadSceneMode::Single);
        else manager->UnloadCurrentScene();
        Frames(30);

        EXPECT_EQ(loader().unloadsStarted(), 1) << "the handle of A is let go once";
        EXPECT_EQ(loader().unloadsCompleted(), 1);
        EXPECT_FALSE(SceneUp("A"));
        // After a plain unload only A's fate and the unload counts are checked; where B stands is
        // expected just for the newer load.
        if (c.loadAgain) {
            EXPECT_TRUE(SceneUp("B"));
            EXPECT_EQ(manager->currentSceneAddress(), "B");
            EXPECT_EQ(loader().LiveHandles(), 1);
        }
    }
}

TEST_F(AddressablesManagerTest, HeldSceneReplacedByABuildIndexLoadDoesNotBlockTheNextLoad) {
    manager->LoadScene("A", engine::LoadSceneMode::Single);
    FramesUntil([&] { return log.Contains("Scene 'A' loaded and activated."); });
    engine->LoadScene(2);  // a gameplay scene by build index replaces A; the handle stays held
    Frames(1);
    EXPECT_FALSE(SceneUp("A"));
    // The manager now holds a handle whose scene no longer exists, which is the state the next
    // load has to cope with.
    ASSERT_NE(manager->currentSceneHandle(), nullptr);

    manager->LoadScene("B", engine::LoadSceneMode::Single);
    // The limit of 30 frames turns a routine stuck on the unload of the vanished scene into a
    // failure.
    FramesUntil([&] { return log.Contains("Scene 'B' loaded and activated."); }, 30);
    EXPECT_TRUE(SceneUp("B"));
    // The one live handle is B's, so the stale handle of A was released as well.
    EXPECT_EQ(loader().LiveHandles(), 1);
}

TEST_F(AddressablesManagerTest, UnknownAddressFailsWithTheErrorLine) {
    manager->LoadScene("Nowhere", engine::LoadSceneMode::Single);
    Frames(5);
    EXPECT_EQ(log.Count("Failed to load scene 'Nowhere'."), 1);
    // The address of a failed load stays set, so it does not tell whether the scene is up.
    EXPECT_EQ(manager->currentSceneAddress(), "Nowhere");
}

TEST_F(AddressablesManagerTest, LoadMainSceneUsesTheMainMenuAddressAndSurvivesTheLoad) {
    const std::string address(AddressablesManager::MAIN_MENU_SCENE_ADDRESS);
    // Registered under the manager's own constant, so the test follows if the address changes.
    engine->RegisterSceneByName(address, [](engine::Scene&) { engine::GameObject::Create("In Menu"); });
    manager->LoadMainScene();
    FramesUntil([&] { return log.Contains("Scene '" + address + "' loaded and activated."); });
    EXPECT_NE(engine::Engine::FindObject("In Menu"), nullptr);
    // The load replaces the scene in which the manager was created, yet the same object must still
    // be the instance.
    EXPECT_EQ(AddressablesManager::Instance(), manager);
    EXPECT_EQ(manager->currentSceneAddress(), address);
}

TEST_F(AddressablesManagerTest, ALaterManagerRemovesItself) {
    engine::GameObject::Create("Copy").AddComponent<AddressablesManager>();
    // The copy is looked for only after a frame has run, which gives its removal time to take
    // effect.
    Frames(1);
    EXPECT_EQ(AddressablesManager::Instance(), manager);
    EXPECT_EQ(engine::Engine::FindObject("Copy"), nullptr);
}

} // namespace
