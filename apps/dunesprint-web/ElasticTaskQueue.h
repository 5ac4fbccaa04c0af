#pragma once
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace webservice {

// The server's connection workers: one more thread whenever every worker is busy, up to a limit. An
// idle or slow connection then holds a thread of its own until its own time-out, never the worker a
// real request needs (a fixed pool of eight was held for seconds by eight idle connections).
class ElasticTaskQueue final : public httplib::TaskQueue {
public:
    explicit ElasticTaskQueue(std::size_t maxWorkers) : _maxWorkers(maxWorkers) {}
    ~ElasticTaskQueue() override;

    void enqueue(std::function<void()> task) override;
    // Runs what is queued, then joins every worker.
    void shutdown() override;

private:
    void Work();

    const std::size_t _maxWorkers;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    std::vector<std::thread> _workers;
    std::size_t _idle = 0;
    bool _stopping = false;
};

} // namespace webservice
