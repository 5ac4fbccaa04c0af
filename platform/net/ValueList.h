#pragma once
#include "platform/net/Result.h"
#include "platform/net/Value.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Values in their wire form, written and read in order (see ValueCodec for the layout).
//
// A list built by Add or accepted by Parse is always well formed, so reading it cannot fail: a reader
// only has to check TypeAt before it reads. Main thread or one owner at a time.
class ValueList {
public:
    // Where reading has got to.
    struct Cursor {
        std::size_t index = 0; // of the next value
        std::size_t offset = 0; // of its payload
    };

    // The wire form checked whole: every type code, every payload and that the bytes end with the last
    // value. The error names the value and the byte.
    [[nodiscard]] static Result<ValueList> Parse(std::span<const std::uint8_t> bytes);
    // The same checks without keeping anything: the count of values, or the fault.
    [[nodiscard]] static Result<std::size_t> Check(std::span<const std::uint8_t> bytes);

    void Add(bool value);
    void Add(std::uint8_t value);
    void Add(std::int32_t value);
    void Add(float value);
    void Add(std::string_view utf8); // the caller makes sure it is UTF-8 (see ValueCodec::ToValidUtf8)
    void AddNull();
    void Add(engine::Vector2 value);
    void Add(engine::Vector3 value);
    void Add(engine::Quaternion value);
    void Add(engine::Color value);
    void Add(const Value& value);
    template <class T>
    void Add(T) = delete; // no silent narrowing of a double, a size_t or a char

    // Room for this many values and payload bytes, so that writing a tick allocates once.
    void Reserve(std::size_t values, std::size_t payloadBytes);

    std::size_t Count() const { return _codes.size(); }
    bool Empty() const { return _codes.empty(); }
    ValueType TypeAt(std::size_t index) const {
        assert(index < _codes.size());
        return kTypeOfCode[_codes[index]];
    }

    // The wire form, appended to `out` (a message's envelope in front).
    void AppendTo(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> Bytes() const;
    std::size_t ByteCount() const;

    // The value at the cursor, which must be a T (bool, std::uint8_t, std::int32_t, float, std::string,
    // engine::Vector2, Vector3, Quaternion, Color); moves the cursor past it.
    template <class T>
    T Read(Cursor& at) const;
    // The value at the cursor whatever its type; moves the cursor past it.
    Value ReadValue(Cursor& at) const;
    void Skip(Cursor& at) const;
    std::vector<Value> Values() const;

    friend bool operator==(const ValueList&, const ValueList&) = default;

    // The value type of each wire type code (see ValueCodec).
    static constexpr ValueType kTypeOfCode[] = {
        ValueType::Null, ValueType::Bool, ValueType::Bool, ValueType::Byte, ValueType::Int, ValueType::Int,
        ValueType::Float, ValueType::String, ValueType::Vector2, ValueType::Vector3, ValueType::Quaternion,
        ValueType::Color,
    };

private:
    std::vector<std::uint8_t> _codes; // one wire type code per value
    std::vector<std::uint8_t> _payload;
};

} // namespace net
