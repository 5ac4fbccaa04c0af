/*
 * Checks a job pool both without threads, where the test steps the queue itself, and with worker
 * threads. `Run`, `RunBatch` and a strand's `Post` hand back tasks that tell being finished
 * (`isDone`) from having executed (`ran`); the two differ for cancelled jobs. A strand feeds its
 * jobs to the pool one after another. The last tests let a routine wait for a task and resume on
 * the engine's own thread.
 */
#include "platform/engine/WorkerPool.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WorkerPool, ManualPoolRunsJobsWhenTold) {
    // Zero workers make a manual pool: jobs stay queued until `RunPending` is called, and then run
    // on the calling thread, so a plain `int` is enough here.
    engine::WorkerPool pool(0);
    int ran = 0;
    auto first = pool.Run([&] { ++ran; });
    auto second = pool.Run([&] { ran += 10; });
    EXPECT_EQ(pool.Queued(), 2u);
    EXPECT_FALSE(first->isDone());
    // The argument limits how many jobs are run, and the result says how many were.
    EXPECT_EQ(pool.RunPending(1), 1u);
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(first->ran());
    EXPECT_FALSE(second->isDone());
    EXPECT_EQ(pool.RunPending(), 1u);
    EXPECT_EQ(ran, 11);
}

TEST(WorkerPool, CancelledBeforeStartDoesNotRunButIsDone) {
    engine::WorkerPool pool(0);
    engine::CancellationSource source;
    bool ran = false;
    auto task = pool.Run([&] { ran = true; }, source.Token());
    source.Cancel();
    pool.RunPending();
    // A cancelled job still counts as done, otherwise anything waiting for it would hang. `ran()`
    // tells whether its work took place.
    EXPECT_TRUE(task->isDone());
    EXPECT_FALSE(task->ran());
    EXPECT_FALSE(ran);
    // A default token belongs to no source and reads as not cancelled.
    EXPECT_FALSE(engine::CancellationToken{}.IsCancellationRequested());
}

TEST(WorkerPool, BatchRunsInOrderUnderOneToken) {
    engine::WorkerPool pool(0);
    engine::CancellationSource source;
    std::vector<int> order;
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 3; ++i) jobs.push_back([&order, i] { order.push_back(i); });
    auto tasks = pool.RunBatch(std::move(jobs), source.Token());
    ASSERT_EQ(tasks.size(), 3u);
    pool.RunPending(2);
    // Two of the three jobs have run by now. Cancelling touches only the one still queued.
    source.Cancel();
    pool.RunPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_TRUE(tasks[1]->ran());
    EXPECT_FALSE(tasks[2]->ran());
    EXPECT_TRUE(tasks[2]->isDone());
}

TEST(WorkerPool, ThreadedPoolRunsOffTheCallingThread) {
    engine::WorkerPool pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    // Atomic because two workers may add to it at the same time.
    std::atomic<int> elsewhere{0};
    std::vector<std::shared_ptr<engine::WorkerTask>> tasks;
    for (int i = 0; i < 64; ++i)
        tasks.push_back(pool.Run([&] {
            if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
        }));
    // The jobs refer to locals of this test, so they must have finished before the results are
    // read and the locals go away.
    pool.WaitIdle();
    for (auto& t : tasks) EXPECT_TRUE(t->isDone());
    EXPECT_EQ(elsewhere.load(), 64);
    EXPECT_EQ(pool.RunPending(), 0u);  // a threaded pool is never stepped by hand
}

TEST(WorkerPool, StrandRunsOneJobAtATimeInOrderAndSkipsCancelledOnes) {
    engine::WorkerPool pool(0);
    auto strand = pool.MakeStrand();
    engine::CancellationSource source;
    std::vector<int> order;
    EXPECT_TRUE(strand->Idle());
    auto first = strand->Post([&] { order.push_back(1); });
    auto second = strand->Post([&] { order.push_back(2); }, source.Token());
    auto third = strand->Post([&] { order.push_back(3); });
    auto other = pool.Run([&] { order.push_back(10); });
    // Only the strand's head waits in the pool: the next job queues when it has finished.
    EXPECT_EQ(pool.Queued(), 2u);
    EXPECT_FALSE(strand->Idle());
    EXPECT_EQ(pool.RunPending(1), 1u);
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(second->isDone());
    source.Cancel();
    pool.RunPending();
    // After the first job the queue holds 10 and then the strand's second job. 10 runs, the
    // cancelled second is skipped, and finishing it queues the third, which the same `RunPending`
    // call still picks up.
    EXPECT_EQ(order, (std::vector<int>{1, 10, 3}));
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(second->ran());
    EXPECT_TRUE(third->ran());
    EXPECT_TRUE(strand->Idle());
}

TEST(WorkerPool, StrandJobsNeverOverlapOnAThreadedPool) {
    engine::WorkerPool pool(3);
    auto strand = pool.MakeStrand();
    std::atomic<int> inside{0}, overlaps{0};
    std::vector<int> order;  // written by strand jobs only, one at a time
    std::shared_ptr<engine::WorkerTask> last;
    for (int i = 0; i < 200; ++i) {
        last = strand->Post([&, i] {
            // `fetch_add` returns the count before the addition, so anything but 0 means another
            // strand job was still inside.
            if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
            order.push_back(i);
            inside.fetch_sub(1);
        });
        (void)pool.Run([] {});  // other work of the pool in between
    }
    pool.WaitIdle();
    EXPECT_TRUE(last->isDone());
    EXPECT_TRUE(strand->Idle());
    EXPECT_EQ(overlaps.load(), 0);
    // Fatal on purpose: the loop below indexes 200 elements.
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

// A routine hands work to the pool and continues on the main thread in a later frame.
struct Waiter final : engine::Script {
    // Must be set before the first frame, since `OnStarted` begins `Work`, which uses it.
    std::shared_ptr<engine::WorkerPool> pool;
    std::thread::id resumedOn;
    long startFrame = -1, resumeFrame = -1;
    int value = 0;
    void OnStarted() override { StartRoutine(Work()); }
    engine::Routine Work() {
        // Shared with the job, so the number lives on even if the routine is stopped before the
        // job has run.
        auto result = std::make_shared<int>(0);
        startFrame = engine::Time::frameCount();
        auto task = pool->Run([result] { *result = 42; });
        co_await engine::WaitFor(task);
        resumedOn = std::this_thread::get_id();
        resumeFrame = engine::Time::frameCount();
        // Read without a lock: the job wrote it before its task was done, and the routine goes on
        // only after that.
        value = *result;
    }
};

class WorkerPoolRoutineTest : public testing_support::EngineTest {};

TEST_F(WorkerPoolRoutineTest, RoutineResumesOnTheMainThreadAfterItsTask) {
    auto pool = std::make_shared<engine::WorkerPool>(0);
    auto& waiter = engine->CreateObject("Waiter").AddComponent<Waiter>();
    waiter.pool = pool;
    // The first frame calls `OnStarted`, which queues the job and leaves the routine waiting.
    Frames(1);
    pool->RunPending();  // done within the frame it started in
    Frames(1);
    EXPECT_EQ(waiter.value, 42);
    EXPECT_EQ(waiter.resumedOn, std::this_thread::get_id());
    EXPECT_GT(waiter.resumeFrame, waiter.startFrame);

    auto threaded = std::make_shared<engine::WorkerPool>(1);
    auto& second = engine->CreateObject("Waiter 2").AddComponent<Waiter>();
    second.pool = threaded;
    Frames(1);
    // Waiting for the pool makes sure the task is done before the next frame looks at it, so the
    // test needs no sleep.
    threaded->WaitIdle();
    Frames(1);
    EXPECT_EQ(second.value, 42);
    EXPECT_EQ(second.resumedOn, std::this_thread::get_id());
}

} // namespace
