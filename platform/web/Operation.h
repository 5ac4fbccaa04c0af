#pragma once
#include "platform/engine/Routine.h"
#include "platform/web/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace web {

enum class ResultKind {
    InProgress,
    Success,              // connected, answered with a status below 400, body received
    ConnectionError,      // no answer: refused, unresolved, TLS failure, timed out, aborted
    ProtocolError,        // answered with a status of 400 or more
    DataProcessingError,  // answered, but the body could not be used (too large, not an image)
};

std::string_view ToString(ResultKind kind);

class Operation;
using CompletionCallback = std::function<void(const Operation&)>;

namespace detail {

// What a request has become so far; written by the web client on the main thread only.
struct OperationState final : engine::AsyncOperation {
    bool isDone() const override { return done; }

    bool done = false;
    ResultKind result = ResultKind::InProgress;
    long statusCode = 0;
    std::string error;
    std::string body;
    Image image;
    CompletionCallback callback;
    bool cancelRequested = false;
};

} // namespace detail

// Shared handle to a request in flight or finished. Copies refer to the same request. A routine
// waits for it with co_await engine::WaitFor(op.AsAsync()), or with WaitUntil and a predicate on
// IsDone() that is named before the co_await (g++ 12 destroys a capturing lambda temporary inside
// a co_await expression twice).
class Operation {
public:
    Operation() = default;
    explicit Operation(std::shared_ptr<detail::OperationState> state) : _state(std::move(state)) {}

    // False for a default-constructed handle.
    explicit operator bool() const { return _state != nullptr; }

    bool IsDone() const { return _state && _state->done; }
    ResultKind Result() const { return _state ? _state->result : ResultKind::InProgress; }
    bool Succeeded() const { return Result() == ResultKind::Success; }
    // HTTP status of the answer; 0 while none arrived.
    long StatusCode() const { return _state ? _state->statusCode : 0; }
    // Empty unless the request failed.
    const std::string& Error() const;
    // The body as received (also kept for protocol errors).
    const std::string& Text() const;
    std::span<const std::uint8_t> Bytes() const;
    // Filled when the request asked for image decoding and it succeeded.
    const Image& Texture() const;

    // Runs on the main thread inside WebClient::Poll once the request is done; at once when it
    // already is. Replaces an earlier callback.
    void OnCompleted(CompletionCallback callback) const;
    // Abandons the request: it is done at once as a connection error and its callback never runs.
    void Cancel() const;

    std::shared_ptr<const engine::AsyncOperation> AsAsync() const { return _state; }

private:
    std::shared_ptr<detail::OperationState> _state;
};

} // namespace web
