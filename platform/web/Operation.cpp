/*
 * Gives callers a handle to request state that the web client fills in. The accessors read that
 * shared state and fall back to empty values on a default-constructed handle. Completion and
 * cancelling meet there: done closes the request, and cancelRequested keeps a late OnCompleted
 * from calling back.
 */
#include "platform/web/Operation.h"

#include <utility>

namespace web {
namespace {

// Callers get a reference, so the fallback must outlive the call.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

const Image& EmptyImage() {
    static const Image empty;
    return empty;
}

} // namespace

std::string_view ToString(ResultKind kind) {
    switch (kind) {
    case ResultKind::InProgress: return "InProgress";
    case ResultKind::Success: return "Success";
    case ResultKind::ConnectionError: return "ConnectionError";
    case ResultKind::ProtocolError: return "ProtocolError";
    case ResultKind::DataProcessingError: return "DataProcessingError";
    }
    return "?";
}

const std::string& Operation::Error() const { return _state ? _state->error : EmptyText(); }

const std::string& Operation::Text() const { return _state ? _state->body : EmptyText(); }

// A view, not a copy: it dangles once the body grows or the state is released.
std::span<const std::uint8_t> Operation::Bytes() const {
    if (!_state) return {};
    return {reinterpret_cast<const std::uint8_t*>(_state->body.data()), _state->body.size()};
}

const Image& Operation::Texture() const { return _state ? _state->image : EmptyImage(); }

void Operation::OnCompleted(CompletionCallback callback) const {
    if (!_state) return;
    if (_state->done) {
        if (!_state->cancelRequested && callback) callback(*this);
        return;
    }
    _state->callback = std::move(callback);
}

void Operation::Cancel() const {
    if (!_state || _state->done) return;
    // Tells the client's next Poll to drop the transfer.
    _state->cancelRequested = true;
    _state->done = true;
    _state->result = ResultKind::ConnectionError;
    _state->error = "Request aborted";
    _state->callback = nullptr;
}

} // namespace web
