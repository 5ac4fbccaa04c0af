/*
 * Runs queued tasks on threads started on demand: enqueue adds a task and perhaps a worker, and
 * workers loop in Work until shutdown finds the deque drained, with one mutex guarding all shared
 * state.
 */
#include "apps/dunesprint-web/ElasticTaskQueue.h"

#include <utility>

namespace webservice {

ElasticTaskQueue::~ElasticTaskQueue() { shutdown(); }

void ElasticTaskQueue::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
        // Idle workers already woken for earlier tasks do not count: compare with what is waiting.
        if (_tasks.size() > _idle && _workers.size() < _maxWorkers) _workers.emplace_back([this] { Work(); });
    }
    _wake.notify_one();
}

void ElasticTaskQueue::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        // Taken out under the lock but joined without it, since a worker needs the mutex to
        // finish.
        workers.swap(_workers);
    }
    _wake.notify_all();
    for (auto& worker : workers)
        if (worker.joinable()) worker.join();
}

void ElasticTaskQueue::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        ++_idle;
        _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        --_idle;
        if (_tasks.empty()) return;  // stopping, nothing left to run
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        // The task runs unlocked, so enqueue and other workers carry on meanwhile.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace webservice
