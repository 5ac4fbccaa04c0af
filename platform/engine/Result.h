#pragma once
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace engine {

// A value, or the reason there is none. Never both.
template <class T>
class [[nodiscard]] Result {
public:
    static Result Ok(T value) { return Result(std::move(value), {}); }
    static Result Fail(std::string error) { return Result(std::nullopt, std::move(error)); }

    bool ok() const { return _value.has_value(); }
    // Tests success, not the value (mind Result<bool>).
    explicit operator bool() const { return ok(); }

    const T& value() const& { assert(ok()); return *_value; }
    T& value() & { assert(ok()); return *_value; }
    T&& value() && { assert(ok()); return std::move(*_value); }
    const T* operator->() const { return &value(); }
    const T& operator*() const& { return value(); }

    // Empty when ok().
    const std::string& error() const { return _error; }

private:
    Result(std::optional<T> value, std::string error) : _value(std::move(value)), _error(std::move(error)) {}

    std::optional<T> _value;
    std::string _error;
};

} // namespace engine
