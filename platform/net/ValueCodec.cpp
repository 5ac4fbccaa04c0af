#include "platform/net/ValueCodec.h"

#include <fmt/format.h>

#include <bit>
#include <cassert>
#include <limits>

namespace net {
namespace {

void PutU32(std::uint32_t v, std::vector<std::uint8_t>& out) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutFloat(float f, std::vector<std::uint8_t>& out) { PutU32(std::bit_cast<std::uint32_t>(f), out); }

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::size_t offset) : _bytes(bytes), _at(offset) {}

    bool Has(std::size_t n) const { return _at <= _bytes.size() && _bytes.size() - _at >= n; }
    std::uint8_t U8() { return _bytes[_at++]; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_bytes[_at++]) << (8 * i);
        return v;
    }
    float Float() { return std::bit_cast<float>(U32()); }
    std::string_view Text(std::size_t n) {
        std::string_view s(reinterpret_cast<const char*>(_bytes.data() + _at), n);
        _at += n;
        return s;
    }
    std::size_t at() const { return _at; }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _at;
};

// Length of the valid UTF-8 sequence starting at s[i], 0 when it is not one (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; lo = 0xA0; }
    else if (c == 0xED) { n = 3; hi = 0x9F; }
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; hi = 0x8F; }
    else return 0;
    if (s.size() - i < n) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

} // namespace

void ValueCodec::Encode(const Value& value, std::vector<std::uint8_t>& out) {
    out.push_back(static_cast<std::uint8_t>(TypeOf(value)));
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                out.push_back(v);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                PutU32(static_cast<std::uint32_t>(v), out);
            } else if constexpr (std::is_same_v<T, float>) {
                PutFloat(v, out);
            } else if constexpr (std::is_same_v<T, std::string>) {
                assert(v.size() <= std::numeric_limits<std::uint32_t>::max());
                PutU32(static_cast<std::uint32_t>(v.size()), out);
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<T, engine::Vector2>) {
                PutFloat(v.x, out), PutFloat(v.y, out);
            } else if constexpr (std::is_same_v<T, engine::Vector3>) {
                PutFloat(v.x, out), PutFloat(v.y, out), PutFloat(v.z, out);
            } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
                PutFloat(v.x, out), PutFloat(v.y, out), PutFloat(v.z, out), PutFloat(v.w, out);
            } else if constexpr (std::is_same_v<T, engine::Color>) {
                PutFloat(v.r, out), PutFloat(v.g, out), PutFloat(v.b, out), PutFloat(v.a, out);
            }
        },
        value);
}

std::vector<std::uint8_t> ValueCodec::EncodeAll(std::span<const Value> values) {
    std::vector<std::uint8_t> out;
    for (const Value& v : values) Encode(v, out);
    return out;
}

Result<Value> ValueCodec::Decode(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    Reader r(bytes, offset);
    auto fail = [&](std::string_view what) {
        return Result<Value>::Fail(fmt::format("malformed value at byte {}: {}", offset, what));
    };
    if (!r.Has(1)) return fail("no type tag");
    std::uint8_t tag = r.U8();
    if (tag >= kValueTypeCount) return fail(fmt::format("unknown type tag {}", tag));
    auto type = static_cast<ValueType>(tag);
    constexpr std::size_t kPayload[kValueTypeCount] = {0, 1, 1, 4, 4, 4, 8, 12, 16, 16};
    if (!r.Has(kPayload[tag])) return fail(fmt::format("{} cut short", TypeName(type)));

    Value value;
    switch (type) {
    case ValueType::Null: value = nullptr; break;
    case ValueType::Bool: {
        std::uint8_t b = r.U8();
        if (b > 1) return fail(fmt::format("bool byte {}", b));
        value = b == 1;
        break;
    }
    case ValueType::Byte: value = r.U8(); break;
    case ValueType::Int: value = static_cast<std::int32_t>(r.U32()); break;
    case ValueType::Float: value = r.Float(); break;
    case ValueType::String: {
        std::uint32_t length = r.U32();
        if (!r.Has(length)) return fail(fmt::format("string of {} bytes cut short", length));
        std::string_view text = r.Text(length);
        if (!IsValidUtf8(text)) return fail("string is not UTF-8");
        value = std::string(text);
        break;
    }
    case ValueType::Vector2: {
        float x = r.Float(), y = r.Float();
        value = engine::Vector2(x, y);
        break;
    }
    case ValueType::Vector3: {
        float x = r.Float(), y = r.Float(), z = r.Float();
        value = engine::Vector3(x, y, z);
        break;
    }
    case ValueType::Quaternion: {
        float x = r.Float(), y = r.Float(), z = r.Float(), w = r.Float();
        value = engine::Quaternion(x, y, z, w);
        break;
    }
    case ValueType::Color: {
        float cr = r.Float(), cg = r.Float(), cb = r.Float(), ca = r.Float();
        value = engine::Color(cr, cg, cb, ca);
        break;
    }
    }
    offset = r.at();
    return Result<Value>::Ok(std::move(value));
}

Result<std::vector<Value>> ValueCodec::DecodeAll(std::span<const std::uint8_t> bytes) {
    std::vector<Value> values;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        auto value = Decode(bytes, offset);
        if (!value) return Result<std::vector<Value>>::Fail(value.error());
        values.push_back(std::move(value).value());
    }
    return Result<std::vector<Value>>::Ok(std::move(values));
}

bool ValueCodec::IsValidUtf8(std::string_view text) {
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
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace net
