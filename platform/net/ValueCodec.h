#pragma once
#include "platform/net/Result.h"
#include "platform/net/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The wire form of a list of values (a message's body, a state stream):
//
//   count    varint: the number of values
//   types    one 4-bit type code per value, two to a byte, the first value in the low half; the high
//            half after an odd count is 15
//   payloads each value's bytes in order, little-endian:
//     0 null, 1 false, 2 true: nothing (a bool is all in its code)
//     3 byte: 1 byte
//     4 int from -2^20 to 2^20-1: zigzag varint of 1 to 3 bytes
//     5 any other int: 4 bytes
//     6 float: 4 bytes (IEEE bits, carried as they are: receivers check their values)
//     7 string: varint byte length, then that many bytes of UTF-8
//     8 Vector2, 9 Vector3: 2, 3 floats; 10 Quaternion: x y z w; 11 Color: r g b a
//     12 to 15 are no type.
//
// The types ride apart from the payloads so that a value's type costs half a byte and a reader still
// knows the type of every value before it reads one: a wrong type is caught at its own value, and each
// list carries everything needed to read it (nothing is kept between messages, which may be lost).
// A varint is 7 bits a byte, low first, the top bit set on all bytes but the last, at most 5 bytes,
// in its shortest form. Every value has exactly one wire form, and decoding refuses any other (a long
// int form for a short value, a padded varint), never reads past the input and refuses trailing bytes.
class ValueCodec {
public:
    static std::vector<std::uint8_t> EncodeAll(std::span<const Value> values);
    // The whole input as one list; any fault rejects all of it.
    [[nodiscard]] static Result<std::vector<Value>> DecodeAll(std::span<const std::uint8_t> bytes);

    // An unsigned varint (a message's ids in front of its list).
    static void PutVarint(std::uint32_t value, std::vector<std::uint8_t>& out);
    // Reads one at `offset` and moves past it; nullopt (offset unchanged) when cut short, longer than
    // 5 bytes, above 32 bits or not in its shortest form.
    [[nodiscard]] static std::optional<std::uint32_t> ReadVarint(std::span<const std::uint8_t> bytes,
                                                                 std::size_t& offset);

    static bool IsValidUtf8(std::string_view text);
    // Bad bytes become U+FFFD, so what we send always decodes.
    static std::string ToValidUtf8(std::string_view text);
};

} // namespace net
