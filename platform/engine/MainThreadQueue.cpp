/*
 * Collects tasks from any thread under a lock and runs them, in posting order, on the thread that
 * calls Drain.
 */
#include "platform/engine/MainThreadQueue.h"

#include <utility>

namespace engine {
namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};
QueueState& State() {
    static QueueState state;
    return state;
}
} // namespace

void MainThreadQueue::Post(std::function<void()> task) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> tasks;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        // Swapping empties the shared list under the lock, and the tasks run after it is released.
        // A task can therefore call Post without deadlocking on the non-recursive mutex.
        tasks.swap(s.tasks);
    }
    for (auto& task : tasks) task();
}

std::size_t MainThreadQueue::Pending() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.tasks.size();
}

} // namespace engine
