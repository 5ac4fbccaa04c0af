#include "platform/net/ValueList.h"

#include "platform/net/ValueCodec.h"

#include <fmt/format.h>

#include <bit>
#include <cassert>
#include <limits>

namespace net {
namespace {

// The 4-bit type codes of the wire form.
enum Code : std::uint8_t {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kByte = 3,
    kShortInt = 4,
    kInt = 5,
    kFloat = 6,
    kString = 7,
    kVector2 = 8,
    kVector3 = 9,
    kQuaternion = 10,
    kColor = 11,
    kCodeCount = 12,
    kNoType = 15, // fills the last byte after an odd count, so a count one too high never reads a value
};

constexpr const ValueType* kTypeOf = ValueList::kTypeOfCode;
static_assert(std::size(ValueList::kTypeOfCode) == kCodeCount);
// Payload bytes of the fixed-size codes (the short int and the string say theirs).
constexpr std::size_t kFixedBytes[kCodeCount] = {0, 0, 0, 1, 0, 4, 4, 0, 8, 12, 16, 16};

// Ints whose zigzag form is below this take the short form (3 varint bytes at most).
constexpr std::uint32_t kShortIntLimit = 1u << 21;

constexpr std::uint32_t ZigZag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
constexpr std::int32_t UnZigZag(std::uint32_t v) {
    return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u)));
}

std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float FloatAt(const std::uint8_t* p) { return std::bit_cast<float>(U32At(p)); }

std::size_t VarintBytes(std::uint32_t v) {
    std::size_t n = 1;
    while (v >= 0x80) v >>= 7, ++n;
    return n;
}

// A varint, its one-byte form (most of them) read inline.
std::optional<std::uint32_t> Varint(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    if (offset < bytes.size() && bytes[offset] < 0x80) return bytes[offset++];
    return ValueCodec::ReadVarint(bytes, offset);
}

// Reads a varint that a check has already passed.
std::uint32_t CheckedVarint(std::span<const std::uint8_t> payload, std::size_t& offset) {
    if (payload[offset] < 0x80) return payload[offset++];
    auto v = ValueCodec::ReadVarint(payload, offset);
    assert(v && "ValueList: payload not checked");
    return v.value_or(0);
}

// Walks the wire form and checks it; keeps the codes and where the payloads start when asked.
Result<std::size_t> Walk(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* codes,
                         std::size_t* payloadAt) {
    std::size_t at = 0;
    const auto count = ValueCodec::ReadVarint(bytes, at);
    if (!count) return Result<std::size_t>::Fail("malformed value list: no count");
    // Every value takes half a byte of types at least: a count past that cannot be.
    const std::size_t typeBytes = (static_cast<std::size_t>(*count) + 1) / 2;
    if (typeBytes > bytes.size() - at)
        return Result<std::size_t>::Fail(fmt::format("malformed value list: {} values in {} bytes", *count, bytes.size()));
    const std::uint8_t* types = bytes.data() + at;
    if (*count % 2 == 1 && (types[typeBytes - 1] >> 4) != kNoType)
        return Result<std::size_t>::Fail("malformed value list: the half byte after the last type is not 15");
    std::size_t offset = at + typeBytes;
    if (codes) codes->reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        const std::uint8_t code = (types[i / 2] >> (4 * (i % 2))) & 0x0F;
        auto fail = [&](std::string_view what) {
            return Result<std::size_t>::Fail(fmt::format("malformed value {} at byte {}: {}", i + 1, offset, what));
        };
        if (code >= kCodeCount) return fail(fmt::format("unknown type code {}", code));
        const std::size_t left = bytes.size() - offset;
        switch (code) {
        case kShortInt: {
            std::size_t end = offset;
            const auto v = Varint(bytes, end);
            if (!v || *v >= kShortIntLimit) return fail("bad short int");
            offset = end;
            break;
        }
        case kInt:
            if (left < 4) return fail("int cut short");
            if (ZigZag(static_cast<std::int32_t>(U32At(bytes.data() + offset))) < kShortIntLimit)
                return fail("a short int in the long form");
            offset += 4;
            break;
        case kString: {
            std::size_t end = offset;
            const auto length = Varint(bytes, end);
            if (!length) return fail("bad string length");
            if (*length > bytes.size() - end) return fail(fmt::format("string of {} bytes cut short", *length));
            std::string_view text(reinterpret_cast<const char*>(bytes.data() + end), *length);
            if (!ValueCodec::IsValidUtf8(text)) return fail("string is not UTF-8");
            offset = end + *length;
            break;
        }
        default:
            if (left < kFixedBytes[code]) return fail(fmt::format("{} cut short", TypeName(kTypeOf[code])));
            offset += kFixedBytes[code];
            break;
        }
        if (codes) codes->push_back(code);
    }
    if (offset != bytes.size())
        return Result<std::size_t>::Fail(
            fmt::format("malformed value list: bytes left after the last value: {}", bytes.size() - offset));
    if (payloadAt) *payloadAt = at + typeBytes;
    return Result<std::size_t>::Ok(*count);
}

} // namespace

Result<ValueList> ValueList::Parse(std::span<const std::uint8_t> bytes) {
    ValueList list;
    std::size_t payloadAt = 0;
    auto walked = Walk(bytes, &list._codes, &payloadAt);
    if (!walked) return Result<ValueList>::Fail(walked.error());
    list._payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(payloadAt), bytes.end());
    return Result<ValueList>::Ok(std::move(list));
}

Result<std::size_t> ValueList::Check(std::span<const std::uint8_t> bytes) { return Walk(bytes, nullptr, nullptr); }

// ---- writing

namespace {
void PutU32(std::uint32_t v, std::vector<std::uint8_t>& out) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}
void PutFloats(std::initializer_list<float> floats, std::vector<std::uint8_t>& out) {
    for (float f : floats) PutU32(std::bit_cast<std::uint32_t>(f), out);
}
} // namespace

void ValueList::Add(bool value) { _codes.push_back(value ? kTrue : kFalse); }

void ValueList::Add(std::uint8_t value) {
    _codes.push_back(kByte);
    _payload.push_back(value);
}

void ValueList::Add(std::int32_t value) {
    const std::uint32_t zz = ZigZag(value);
    if (zz < kShortIntLimit) {
        _codes.push_back(kShortInt);
        ValueCodec::PutVarint(zz, _payload);
    } else {
        _codes.push_back(kInt);
        PutU32(static_cast<std::uint32_t>(value), _payload);
    }
}

void ValueList::Add(float value) {
    _codes.push_back(kFloat);
    PutU32(std::bit_cast<std::uint32_t>(value), _payload);
}

void ValueList::Add(std::string_view utf8) {
    assert(ValueCodec::IsValidUtf8(utf8) && "ValueList: a string must be UTF-8");
    assert(utf8.size() <= std::numeric_limits<std::uint32_t>::max());
    _codes.push_back(kString);
    ValueCodec::PutVarint(static_cast<std::uint32_t>(utf8.size()), _payload);
    _payload.insert(_payload.end(), utf8.begin(), utf8.end());
}

void ValueList::AddNull() { _codes.push_back(kNull); }

void ValueList::Add(engine::Vector2 v) {
    _codes.push_back(kVector2);
    PutFloats({v.x, v.y}, _payload);
}

void ValueList::Add(engine::Vector3 v) {
    _codes.push_back(kVector3);
    PutFloats({v.x, v.y, v.z}, _payload);
}

void ValueList::Add(engine::Quaternion q) {
    _codes.push_back(kQuaternion);
    PutFloats({q.x, q.y, q.z, q.w}, _payload);
}

void ValueList::Add(engine::Color c) {
    _codes.push_back(kColor);
    PutFloats({c.r, c.g, c.b, c.a}, _payload);
}

void ValueList::Add(const Value& value) {
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) AddNull();
            else if constexpr (std::is_same_v<T, std::string>) Add(std::string_view(v));
            else Add(v);
        },
        value);
}

void ValueList::Reserve(std::size_t values, std::size_t payloadBytes) {
    _codes.reserve(values);
    _payload.reserve(payloadBytes);
}

std::size_t ValueList::ByteCount() const {
    return VarintBytes(static_cast<std::uint32_t>(_codes.size())) + (_codes.size() + 1) / 2 + _payload.size();
}

void ValueList::AppendTo(std::vector<std::uint8_t>& out) const {
    out.reserve(out.size() + ByteCount());
    ValueCodec::PutVarint(static_cast<std::uint32_t>(_codes.size()), out);
    for (std::size_t i = 0; i < _codes.size(); i += 2) {
        const std::uint8_t high = i + 1 < _codes.size() ? _codes[i + 1] : kNoType;
        out.push_back(static_cast<std::uint8_t>(_codes[i] | high << 4));
    }
    out.insert(out.end(), _payload.begin(), _payload.end());
}

std::vector<std::uint8_t> ValueList::Bytes() const {
    std::vector<std::uint8_t> out;
    AppendTo(out);
    return out;
}

// ---- reading

template <class T>
T ValueList::Read(Cursor& at) const {
    assert(at.index < _codes.size());
    const std::uint8_t code = _codes[at.index++];
    const std::uint8_t* p = _payload.data() + at.offset;
    if constexpr (std::is_same_v<T, bool>) {
        assert(code == kFalse || code == kTrue);
        return code == kTrue;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        assert(code == kByte);
        at.offset += 1;
        return *p;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        assert(code == kShortInt || code == kInt);
        if (code == kShortInt) return UnZigZag(CheckedVarint(_payload, at.offset));
        at.offset += 4;
        return static_cast<std::int32_t>(U32At(p));
    } else if constexpr (std::is_same_v<T, float>) {
        assert(code == kFloat);
        at.offset += 4;
        return FloatAt(p);
    } else if constexpr (std::is_same_v<T, std::string>) {
        assert(code == kString);
        const std::uint32_t length = CheckedVarint(_payload, at.offset);
        std::string text(reinterpret_cast<const char*>(_payload.data() + at.offset), length);
        at.offset += length;
        return text;
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        assert(code == kVector2);
        at.offset += 8;
        return {FloatAt(p), FloatAt(p + 4)};
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        assert(code == kVector3);
        at.offset += 12;
        return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)};
    } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
        assert(code == kQuaternion);
        at.offset += 16;
        return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12)};
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        assert(code == kColor);
        at.offset += 16;
        return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12)};
    } else {
        static_assert(sizeof(T) == 0, "ValueList: not a value type");
    }
}

template bool ValueList::Read<bool>(Cursor&) const;
template std::uint8_t ValueList::Read<std::uint8_t>(Cursor&) const;
template std::int32_t ValueList::Read<std::int32_t>(Cursor&) const;
template float ValueList::Read<float>(Cursor&) const;
template std::string ValueList::Read<std::string>(Cursor&) const;
template engine::Vector2 ValueList::Read<engine::Vector2>(Cursor&) const;
template engine::Vector3 ValueList::Read<engine::Vector3>(Cursor&) const;
template engine::Quaternion ValueList::Read<engine::Quaternion>(Cursor&) const;
template engine::Color ValueList::Read<engine::Color>(Cursor&) const;

Value ValueList::ReadValue(Cursor& at) const {
    switch (TypeAt(at.index)) {
    case ValueType::Null: ++at.index; return nullptr;
    case ValueType::Bool: return Read<bool>(at);
    case ValueType::Byte: return Read<std::uint8_t>(at);
    case ValueType::Int: return Read<std::int32_t>(at);
    case ValueType::Float: return Read<float>(at);
    case ValueType::String: return Read<std::string>(at);
    case ValueType::Vector2: return Read<engine::Vector2>(at);
    case ValueType::Vector3: return Read<engine::Vector3>(at);
    case ValueType::Quaternion: return Read<engine::Quaternion>(at);
    case ValueType::Color: return Read<engine::Color>(at);
    }
    return nullptr;
}

void ValueList::Skip(Cursor& at) const {
    assert(at.index < _codes.size());
    const std::uint8_t code = _codes[at.index++];
    if (code == kShortInt) {
        (void)CheckedVarint(_payload, at.offset);
    } else if (code == kString) {
        at.offset += CheckedVarint(_payload, at.offset);
    } else {
        at.offset += kFixedBytes[code];
    }
}

std::vector<Value> ValueList::Values() const {
    std::vector<Value> values;
    values.reserve(_codes.size());
    Cursor at;
    while (at.index < _codes.size()) values.push_back(ReadValue(at));
    return values;
}

} // namespace net
