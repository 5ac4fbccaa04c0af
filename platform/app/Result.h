#pragma once
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace device {

// A reading from the device, or why it could not be taken. Never both.
template <class T>
class [[nodiscard]] Result {
public:
    static Result Ok(T value) { return Result(std::move(value), {}); }
    static Result Fail(std::string error) { return Result(std::nullopt, std::move(error)); }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { assert(ok()); return *_value; }
    const T* operator->() const { return &value(); }
    const T& operator*() const& { return value(); }
    // Empty when ok().
    const std::string& error() const { return _error; }

private:
    Result(std::optional<T> value, std::string error) : _value(std::move(value)), _error(std::move(error)) {}
    std::optional<T> _value;
    std::string _error;
};

} // namespace device
