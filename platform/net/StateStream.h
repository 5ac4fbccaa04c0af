#pragma once
#include "platform/net/Result.h"
#include "platform/net/Value.h"
#include "platform/net/ValueList.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace net {

// One object's state for one serialisation tick: the owner writes typed values in order, every other
// client reads them back in the same order and with the same types.
//
// Reading is strict. Asking for another type than the next value holds, or reading past the end, is an
// error that stops the stream: that read and every later one fail with the same error text, so a
// component never takes values that belong to another. A missing string is null and reads back only as
// std::optional<std::string>. Main thread only.
class StateStream {
public:
    static StateStream ForWriting();
    static StateStream ForReading(const std::vector<Value>& values);
    // A reading stream from the wire form (see ValueCodec); malformed bytes are an error result.
    [[nodiscard]] static Result<StateStream> FromBytes(std::span<const std::uint8_t> bytes);

    // The values written (or held for reading) in wire form.
    std::vector<std::uint8_t> ToBytes() const { return _list.Bytes(); }
    // The same, after a message's envelope.
    void AppendTo(std::vector<std::uint8_t>& out) const { _list.AppendTo(out); }
    // A reading stream over the same values (loopback, tests).
    StateStream ToReader() const { return StateStream(false, _list); }

    bool IsWriting() const { return _writing; }
    bool IsReading() const { return !_writing; }

    // Writing. Only the exact types below are accepted: a double or a size_t does not compile rather than
    // being narrowed silently. Strings are sent as UTF-8 (bad bytes become U+FFFD).
    void SendNext(bool value) { Write(value); }
    void SendNext(std::uint8_t value) { Write(value); }
    void SendNext(std::int32_t value) { Write(value); }
    void SendNext(float value) { Write(value); }
    void SendNext(std::string_view value);
    void SendNext(const std::string& value) { SendNext(std::string_view(value)); }
    void SendNext(const char* value); // nullptr sends null
    void SendNext(std::nullptr_t);
    void SendNext(const std::optional<std::string>& value);
    void SendNext(engine::Vector2 value) { Write(value); }
    void SendNext(engine::Vector3 value) { Write(value); }
    void SendNext(engine::Quaternion value) { Write(value); }
    void SendNext(engine::Color value) { Write(value); }
    template <class T>
    void SendNext(T) = delete;
    // Values of the fixed-size types above (not strings), in order: as many SendNext calls, cheaper.
    template <class... T>
    void SendAll(const T&... values) {
        static_assert(((TypeFor<T>() != ValueType::String) && ...), "SendAll takes no strings");
        assert(_writing && "SendNext on a reading stream");
        if (_writing) _list.AddAll(values...);
    }

    // Reading: T is one of bool, std::uint8_t, std::int32_t, float, std::string, std::optional<std::string>
    // (a string or null), engine::Vector2, Vector3, Quaternion, Color.
    template <class T>
    [[nodiscard]] Result<T> ReceiveNext();

    // Reads the next values into `out...` in order, each as its own type (as ReceiveNext would); false
    // at the first that cannot be read, which and the later ones are left as they were.
    template <class... T>
    [[nodiscard]] bool ReceiveInto(T&... out) {
        // All of them checked at once, then read without a test each; one by one to find the fault.
        if constexpr ((!std::is_same_v<T, std::optional<std::string>> && ...)) {
            if (_at.index + sizeof...(T) <= _readable && _list.TypesAre<TypeFor<T>()...>(_at.index)) [[likely]] {
                _list.ReadAll(_at, out...);
                return true;
            }
        }
        return (ReceiveOne(out) && ...);
    }

    bool HasError() const { return !_error.empty(); }
    // The first error, empty while there is none.
    const std::string& Error() const { return _error; }

    std::size_t Count() const { return _list.Count(); }
    // Index of the next value to read.
    std::size_t Position() const { return _at.index; }
    // Bytes of the wire form.
    std::size_t ByteCount() const { return _list.ByteCount(); }
    // Every value, decoded (tests and tools; components read with ReceiveNext).
    std::vector<Value> Values() const { return _list.Values(); }

private:
    StateStream(bool writing, ValueList list)
        : _writing(writing), _list(std::move(list)), _readable(writing ? 0 : _list.Count()) {}
    template <class V>
    void Write(V value) {
        assert(_writing && "SendNext on a reading stream");
        if (_writing) _list.Add(value);
    }
    bool ReceiveOne(std::optional<std::string>& out) {
        if (NextIs(ValueType::String)) {
            out = _list.Read<std::string>(_at);
            return true;
        }
        if (!NextIs(ValueType::Null)) {
            (void)Refuse(ValueType::String);
            return false;
        }
        _list.Skip(_at);
        out.reset();
        return true;
    }
    template <class T>
    bool ReceiveOne(T& out) {
        constexpr ValueType type = TypeFor<T>();
        if (!NextIs(type)) [[unlikely]] {
            (void)Refuse(type);
            return false;
        }
        out = _list.Read<T>(_at);
        return true;
    }
    // Whether the next value can be read as `type`: a reading stream without an error that holds it.
    bool NextIs(ValueType type) const { return _at.index < _readable && _list.TypeAt(_at.index) == type; }
    // Why the next value cannot be read as `expected`: the error, which stops all later reads.
    [[gnu::cold]] const std::string& Refuse(ValueType expected);

    template <class T>
    static constexpr ValueType TypeFor() {
        if constexpr (std::is_same_v<T, bool>) return ValueType::Bool;
        else if constexpr (std::is_same_v<T, std::uint8_t>) return ValueType::Byte;
        else if constexpr (std::is_same_v<T, std::int32_t>) return ValueType::Int;
        else if constexpr (std::is_same_v<T, float>) return ValueType::Float;
        else if constexpr (std::is_same_v<T, std::string>) return ValueType::String;
        else if constexpr (std::is_same_v<T, engine::Vector2>) return ValueType::Vector2;
        else if constexpr (std::is_same_v<T, engine::Vector3>) return ValueType::Vector3;
        else if constexpr (std::is_same_v<T, engine::Quaternion>) return ValueType::Quaternion;
        else if constexpr (std::is_same_v<T, engine::Color>) return ValueType::Color;
        else static_assert(sizeof(T) == 0, "StateStream: not a stream type");
    }

    bool _writing;
    ValueList _list;
    ValueList::Cursor _at;
    std::size_t _readable; // values reading may take: 0 while writing and from the first error on
    std::string _error;
};

template <class T>
Result<T> StateStream::ReceiveNext() {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        T value;
        if (!ReceiveOne(value)) return Result<T>::Fail(_error);
        return Result<T>::Ok(std::move(value));
    } else {
        constexpr ValueType type = TypeFor<T>();
        if (!NextIs(type)) [[unlikely]]
            return Result<T>::Fail(Refuse(type));
        return Result<T>::Ok(_list.Read<T>(_at));
    }
}

} // namespace net
