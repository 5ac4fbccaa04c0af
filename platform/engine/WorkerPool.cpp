/*
 * Queues jobs and runs them on worker threads, or on the caller's thread when the pool has none.
 * Run and RunBatch push under the mutex and wake workers; a job is then taken from the front and
 * executed with the mutex released, so it may queue more work itself. A Strand keeps its own queue
 * and has at most one pool job outstanding, which is what keeps its jobs in order and apart.
 */
#include "platform/engine/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace engine {

WorkerPool::WorkerPool(std::size_t threads) {
    _threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        // Set under the mutex, so a worker between testing its wait condition and falling asleep
        // can't miss the wake-up and leave join waiting forever.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& t : _threads) t.join();
    // A manual pool still runs what it was given, so no waiting routine is left hanging.
    RunPending();
}

std::shared_ptr<WorkerPool> WorkerPool::Shared() {
    static const std::shared_ptr<WorkerPool> pool = std::make_shared<WorkerPool>(
        std::max<std::size_t>(1, std::min<std::size_t>(4, std::thread::hardware_concurrency()) - 1));
    return pool;
}

std::shared_ptr<WorkerTask> WorkerPool::Run(std::function<void()> job, CancellationToken token) {
    auto task = std::make_shared<WorkerTask>();
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(job), std::move(token), task});
    }
    _wake.notify_one();
    return task;
}

std::vector<std::shared_ptr<WorkerTask>> WorkerPool::RunBatch(std::vector<std::function<void()>> jobs, CancellationToken token) {
    std::vector<std::shared_ptr<WorkerTask>> tasks;
    tasks.reserve(jobs.size());
    {
        // One lock for the whole batch keeps its jobs next to each other in the queue; tasks[i]
        // belongs to jobs[i].
        std::lock_guard lock(_mutex);
        for (auto& job : jobs) {
            tasks.push_back(std::make_shared<WorkerTask>());
            _jobs.push_back({std::move(job), token, tasks.back()});
        }
    }
    if (!tasks.empty()) _wake.notify_all();
    return tasks;
}

void WorkerPool::RunJob(Job& job) {
    // The token is looked at once, here; cancelling after this point doesn't stop the job. A
    // skipped job is still marked done by the callers, with ran left false.
    if (!job.token.IsCancellationRequested()) {
        job.fn();
        job.task->_ran.store(true, std::memory_order_release);
    }
    job.fn = nullptr;  // what the job captured goes before the routine sees it done
}

// The release store pairs with the acquire load in isDone, so whoever sees the task done also sees
// what the job wrote.
void WorkerPool::MarkDone(Job& job) { job.task->_done.store(true, std::memory_order_release); }

void WorkerPool::Execute(Job& job) {
    RunJob(job);
    MarkDone(job);
}

std::shared_ptr<WorkerPool::Strand> WorkerPool::MakeStrand() { return std::make_shared<Strand>(*this); }

std::shared_ptr<WorkerTask> WorkerPool::Strand::Post(std::function<void()> job, CancellationToken token) {
    auto task = std::make_shared<WorkerTask>();
    bool schedule = false;
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(job), std::move(token), task});
        _pending.fetch_add(1, std::memory_order_relaxed);
        // Only the post that finds the flag false schedules: three posts before the first job runs
        // make one pool job.
        schedule = !std::exchange(_scheduled, true);
    }
    // The captured pointer keeps the strand alive until its queued job has run, even if its owner
    // lets go.
    if (schedule) (void)_pool.Run([self = shared_from_this()] { self->RunNext(); });
    return task;
}

void WorkerPool::Strand::RunNext() {
    Job job;
    {
        std::lock_guard lock(_mutex);
        // No empty check is needed, since RunNext is scheduled only when a job is waiting.
        job = std::move(_jobs.front());
        _jobs.pop_front();
    }
    RunJob(job);
    bool more = false;
    {
        std::lock_guard lock(_mutex);
        // Idle before done, so whoever sees the last job done also sees the strand idle.
        _pending.fetch_sub(1, std::memory_order_release);
        more = !_jobs.empty();
        // Decided under the same lock as Post: a job posted earlier is seen here, and a later one
        // finds the flag false and schedules itself.
        _scheduled = more;
    }
    MarkDone(job);
    // The next job goes behind whatever else the pool has queued meanwhile.
    if (more) (void)_pool.Run([self = shared_from_this()] { self->RunNext(); });
}

std::size_t WorkerPool::RunPending(std::size_t count) {
    if (!_threads.empty()) return 0;
    std::size_t ran = 0;
    while (ran < count) {
        Job job;
        {
            std::lock_guard lock(_mutex);
            if (_jobs.empty()) break;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        Execute(job);
        ++ran;
    }
    return ran;
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void WorkerPool::WaitIdle() {
    if (_threads.empty()) return;
    std::unique_lock lock(_mutex);
    // The busy count covers jobs already taken from the queue. Calling this from a pool job would
    // wait on itself.
    _idle.wait(lock, [this] { return _jobs.empty() && _busy == 0; });
}

void WorkerPool::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return;  // stopping, and nothing left to run
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Raised under the lock that took the job, so WaitIdle can't see an empty queue and no
            // busy worker in between.
            ++_busy;
        }
        Execute(job);
        {
            std::lock_guard lock(_mutex);
            --_busy;
        }
        _idle.notify_all();
    }
}

} // namespace engine
