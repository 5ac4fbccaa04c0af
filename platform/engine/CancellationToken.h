#pragma once
#include <atomic>
#include <memory>

namespace engine {

// A token a worker task looks at to stop early. Copies share one flag; a default token never
// cancels.
class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancellationRequested() const { return _flag && _flag->load(std::memory_order_acquire); }
    bool CanBeCancelled() const { return static_cast<bool>(_flag); }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : _flag(std::move(flag)) {}
    std::shared_ptr<const std::atomic<bool>> _flag;
};

// Owner of a cancellation flag: Cancel() reaches every token handed out, on any thread.
class CancellationSource {
public:
    CancellationSource() : _flag(std::make_shared<std::atomic<bool>>(false)) {}
    void Cancel() { _flag->store(true, std::memory_order_release); }
    bool IsCancellationRequested() const { return _flag->load(std::memory_order_acquire); }
    CancellationToken Token() const { return CancellationToken(_flag); }

private:
    std::shared_ptr<std::atomic<bool>> _flag;
};

} // namespace engine
