#pragma once
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Routine.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A job handed to the pool. A routine waits for it with `co_await WaitFor(task)` and resumes on
// the main thread in a later frame. `ran` tells whether the job ran at all: one whose token was
// cancelled before it started is skipped.
class WorkerTask final : public AsyncOperation {
public:
    bool isDone() const override { return _done.load(std::memory_order_acquire); }
    bool ran() const { return _ran.load(std::memory_order_acquire); }

private:
    friend class WorkerPool;
    std::atomic<bool> _done{false};
    std::atomic<bool> _ran{false};
};

// Runs jobs off the main thread. Jobs never touch engine objects: they work on data they co-own
// and hand results back through what they captured (or the main-thread queue).
// With zero threads the pool is manual: jobs wait until RunPending, so tests can script the order
// in which jobs and frames interleave.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();  // finishes the queued jobs, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool, with one thread per core less the main thread (at least one).
    static std::shared_ptr<WorkerPool> Shared();

    std::shared_ptr<WorkerTask> Run(std::function<void()> job, CancellationToken token = {});
    // Several jobs under one token, queued in order with one wake-up of the workers.
    std::vector<std::shared_ptr<WorkerTask>> RunBatch(std::vector<std::function<void()>> jobs, CancellationToken token = {});

    // Jobs of one owner that must not overlap and must run in the order they were handed over:
    // a strand runs them one at a time on the pool's threads (a manual pool runs one strand job
    // per pool job it is told to run). A strand is used only while its pool lives.
    class Strand;
    std::shared_ptr<Strand> MakeStrand();

    std::size_t threadCount() const { return _threads.size(); }
    // Manual pool: runs up to `count` queued jobs on the calling thread, oldest first; returns how
    // many it took. A threaded pool takes none.
    std::size_t RunPending(std::size_t count = static_cast<std::size_t>(-1));
    std::size_t Queued() const;
    // Blocks until every queued job of a threaded pool has finished (tests and shutdown only).
    void WaitIdle();

private:
    struct Job {
        std::function<void()> fn;
        CancellationToken token;
        std::shared_ptr<WorkerTask> task;
    };
    static void Execute(Job& job);
    static void RunJob(Job& job);
    static void MarkDone(Job& job);
    void Loop();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    std::size_t _busy = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

class WorkerPool::Strand final : public std::enable_shared_from_this<WorkerPool::Strand> {
public:
    explicit Strand(WorkerPool& pool) : _pool(pool) {}
    // Queued after every job handed over before it; skipped when its token is cancelled by then.
    std::shared_ptr<WorkerTask> Post(std::function<void()> job, CancellationToken token = {});
    // Nothing queued or running: whatever was handed over has finished.
    bool Idle() const { return _pending.load(std::memory_order_acquire) == 0; }

private:
    void RunNext();
    WorkerPool& _pool;
    std::mutex _mutex;
    std::deque<Job> _jobs;
    bool _scheduled = false;  // a pool job is queued or running for this strand
    std::atomic<std::size_t> _pending{0};
};

} // namespace engine
