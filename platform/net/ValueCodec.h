#pragma once
#include "platform/net/Result.h"
#include "platform/net/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The wire form of values: one type tag byte, then the payload, little-endian.
//   null: nothing; bool: 1 byte, 0 or 1; byte: 1 byte; int: 4 bytes; float: 4 bytes (IEEE bits);
//   string: 4-byte length, then that many bytes of UTF-8; Vector2/3: 2/3 floats; Quaternion: x y z w;
//   Color: r g b a.
// Decoding checks everything (tag, bool byte, lengths, UTF-8) and never reads past the input.
class ValueCodec {
public:
    static void Encode(const Value& value, std::vector<std::uint8_t>& out);
    static std::vector<std::uint8_t> EncodeAll(std::span<const Value> values);

    // Reads one value at `offset` and moves it past the value; on failure `offset` is unchanged.
    static Result<Value> Decode(std::span<const std::uint8_t> bytes, std::size_t& offset);
    // The whole input as values one after another; any fault rejects all of it.
    static Result<std::vector<Value>> DecodeAll(std::span<const std::uint8_t> bytes);

    static bool IsValidUtf8(std::string_view text);
    // Bad bytes become U+FFFD, so what we send always decodes.
    static std::string ToValidUtf8(std::string_view text);
};

} // namespace net
