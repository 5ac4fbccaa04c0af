/*
 * Converts whole value lists to and from bytes by way of ValueList, and supplies the varint and
 * UTF-8 checks that ValueList itself calls. Decoding checks the entire input before it builds the
 * first Value, so a fault gives an error and no partial result. Both public UTF-8 functions step
 * through text with one shared sequence test, so what one repairs the other accepts.
 */
#include "platform/net/ValueCodec.h"

#include "platform/net/ValueList.h"

namespace net {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], 0 when it is not one (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    // These bound the second byte only; E0 80 80 fails on lo, as it would spell U+0000 in three
    // bytes.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; lo = 0xA0; }
    else if (c == 0xED) { n = 3; hi = 0x9F; }
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; hi = 0x8F; }
    else return 0;
    // Must precede the reads below; callers keep i < s.size(), so the subtraction cannot wrap.
    if (s.size() - i < n) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

} // namespace

std::vector<std::uint8_t> ValueCodec::EncodeAll(std::span<const Value> values) {
    ValueList list;
    for (const Value& v : values) list.Add(v);
    return list.Bytes();
}

Result<std::vector<Value>> ValueCodec::DecodeAll(std::span<const std::uint8_t> bytes) {
    auto list = ValueList::Parse(bytes);
    if (!list) return Result<std::vector<Value>>::Fail(list.error());
    return Result<std::vector<Value>>::Ok(list->Values());
}

void ValueCodec::PutVarint(std::uint32_t value, std::vector<std::uint8_t>& out) {
    while (value >= 0x80) {
        // The cast keeps the low 8 bits: 300 goes out as AC 02.
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

[[gnu::hot]] std::optional<std::uint32_t> ValueCodec::ReadVarint(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 5 && offset + i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[offset + i];
        // The fifth byte has room for bits 28 to 31 only.
        if (i == 4 && b > 0x0F) return std::nullopt; // above 32 bits
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (b & 0x80) continue;
        // A zero last byte adds nothing: 80 00 would be a second form of 0.
        if (b == 0 && i > 0) return std::nullopt; // a padded form
        offset += i + 1;
        return value;
    }
    return std::nullopt;
}

[[gnu::hot]] bool ValueCodec::IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ValueCodec::ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // One byte at a time, so in E2 41 the "A" survives.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace net
