#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Workers hand results to the main thread here; the frame loop runs them once per frame.
class MainThreadQueue {
public:
    static void Post(std::function<void()> task);
    // Runs what was posted before this call (tasks posted while it runs wait for the next frame).
    static void Drain();
    static std::size_t Pending();
};

} // namespace engine
