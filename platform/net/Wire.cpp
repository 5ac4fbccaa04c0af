/*
 * Turns typed values into message bytes and back, and checks names and properties against the wire
 * limits. WireWriter collects values behind the op, and Bytes splits them into leading varint ids
 * and a value list. WireReader::Parse rebuilds that same flat sequence, which the typed reads then
 * consume in the order it was written. LeadingIds decides the split for both sides, so they must
 * agree on it. ReadStateHeader and StateMessageBytes handle state messages without building the
 * flat sequence.
 */
#include "platform/net/Wire.h"

#include "platform/net/ValueCodec.h"
#include "platform/net/ValueList.h"

#include <algorithm>
#include <cassert>

namespace net {

bool IsValidName(std::string_view name) {
    if (name.empty() || !ValueCodec::IsValidUtf8(name)) return false;
    std::size_t codePoints = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so C3 A9 counts as one code
        // point, not two.
        if ((c & 0xC0) != 0x80) ++codePoints;
    }
    return codePoints <= WireLimits::kMaxNameCodePoints;
}

bool AreValidProperties(const Properties& properties) {
    if (properties.size() > WireLimits::kMaxProperties) return false;
    for (const auto& [key, value] : properties) {
        if (key.empty() || key.size() > WireLimits::kMaxPropertyKeyBytes) return false;
        // Only string values have a size to bound here; the other types pass. The limit is in
        // bytes, unlike the code points of a name.
        if (const auto* s = std::get_if<std::string>(&value); s && s->size() > WireLimits::kMaxPropertyStringBytes)
            return false;
    }
    return true;
}

WireWriter& WireWriter::AddProperties(const Properties& properties) {
    // The count goes first so that PropertiesTable knows where the pairs end: two properties
    // become five values, the count and then key, value, key, value.
    AddInt(static_cast<int>(properties.size()));
    for (const auto& [key, value] : properties) {
        _values.emplace_back(key);
        _values.push_back(value);
    }
    return *this;
}

WireWriter& WireWriter::AddStrings(const std::vector<std::string>& strings) {
    AddInt(static_cast<int>(strings.size()));
    for (const auto& s : strings) _values.emplace_back(s);
    return *this;
}

std::size_t LeadingIds(Op op) {
    switch (op) {
    case Op::State: return 1;
    case Op::StateIn: return 2;
    default: return 0;
    }
}

std::optional<StateHeader> ReadStateHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    StateHeader header;
    header.op = static_cast<Op>(bytes[0]);
    const std::size_t ids = LeadingIds(header.op);
    if (ids == 0) return std::nullopt;
    std::size_t offset = 1;
    int read[2] = {0, 0};
    for (std::size_t i = 0; i < ids; ++i) {
        const auto id = ValueCodec::ReadVarint(bytes, offset);
        if (!id) return std::nullopt;
        // Ids travel as their unsigned 32-bit pattern, so the cast back restores negative ones: -1
        // is written as 0xFFFFFFFF and read as -1.
        read[i] = static_cast<int>(static_cast<std::int32_t>(*id));
    }
    header.senderActor = ids == 2 ? read[0] : 0;
    // The view id is the last id in both forms: read[0] for State, read[1] after the sender for
    // StateIn.
    header.viewId = read[ids - 1];
    header.valuesAt = offset;
    return header;
}

std::vector<std::uint8_t> StateMessageBytes(int viewId, const StateStream& stream) {
    std::vector<std::uint8_t> out;
    // One op byte and up to five for a 32-bit varint, ahead of the stream's own bytes.
    out.reserve(6 + stream.ByteCount());
    out.push_back(static_cast<std::uint8_t>(Op::State));
    ValueCodec::PutVarint(static_cast<std::uint32_t>(viewId), out);
    stream.AppendTo(out);
    return out;
}

std::vector<std::uint8_t> WireWriter::Bytes() const {
    std::vector<std::uint8_t> out;
    const auto op = std::get<std::uint8_t>(_values.front());
    out.push_back(op);
    // The op itself is not an id, hence the minus one. The minimum keeps the loop inside _values
    // when fewer values than ids were added.
    const std::size_t ids = std::min(LeadingIds(static_cast<Op>(op)), _values.size() - 1);
    for (std::size_t i = 1; i <= ids; ++i) {
        const auto* id = std::get_if<std::int32_t>(&_values[i]);
        assert(id && "a message's leading ids are ints");
        ValueCodec::PutVarint(id ? static_cast<std::uint32_t>(*id) : 0u, out);
    }
    ValueList list;
    for (std::size_t i = 1 + ids; i < _values.size(); ++i) list.Add(_values[i]);
    list.AppendTo(out);
    return out;
}

Result<WireReader> WireReader::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > WireLimits::kMaxMessageBytes) return Result<WireReader>::Fail("message too large");
    if (bytes.empty()) return Result<WireReader>::Fail("empty message");
    const Op op = static_cast<Op>(bytes[0]);
    std::vector<Value> values;
    // The op takes index 0, as in the writer, which is why _next starts at 1. The ids follow as
    // ints, so a handler reads them with Int() like other values.
    values.emplace_back(std::in_place_type<std::uint8_t>, bytes[0]);
    std::size_t offset = 1;
    for (std::size_t i = LeadingIds(op); i > 0; --i) {
        const auto id = ValueCodec::ReadVarint(bytes, offset);
        if (!id) return Result<WireReader>::Fail("message without its ids");
        values.emplace_back(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(*id));
    }
    auto list = ValueList::Parse(bytes.subspan(offset));
    if (!list) return Result<WireReader>::Fail(list.error());
    values.reserve(values.size() + list->Count());
    ValueList::Cursor at;
    while (at.index < list->Count()) values.push_back(list->ReadValue(at));
    return Result<WireReader>::Ok(WireReader(op, std::move(values)));
}

// Failure is sticky: once _ok is false, each later read returns null without advancing, so the
// typed reads return their fallbacks.
const Value* WireReader::Next() {
    if (!_ok || _next >= _values.size()) {
        _ok = false;
        return nullptr;
    }
    return &_values[_next++];
}

template <class T>
T WireReader::Take(T fallback) {
    const Value* v = Next();
    if (!v) return fallback;
    // The stored type must match exactly, with no conversion: a byte read through Int() fails the
    // reader. The mismatched value has already been consumed.
    if (const T* t = std::get_if<T>(v)) return *t;
    _ok = false;
    return fallback;
}

bool WireReader::Bool() { return Take<bool>(false); }
std::uint8_t WireReader::Byte() { return Take<std::uint8_t>(0); }
int WireReader::Int() { return Take<std::int32_t>(0); }
std::string WireReader::String() { return Take<std::string>({}); }

std::string WireReader::Name() {
    std::string name = String();
    if (_ok && !IsValidName(name)) _ok = false;
    // A rejected name is still returned, so the caller must check ok() before using it.
    return name;
}

Properties WireReader::PropertiesTable() {
    Properties properties;
    const int count = Int();
    // The count comes from the sender, so it is bounded before it drives the loop; the sign is
    // tested before the cast, which would turn -1 into a huge size.
    if (!_ok || count < 0 || static_cast<std::size_t>(count) > WireLimits::kMaxProperties) {
        _ok = false;
        return {};
    }
    for (int i = 0; i < count && _ok; ++i) {
        std::string key = String();
        const Value* value = Next();
        // Next has already marked the reader failed, so the partial table is discarded below.
        if (!value) break;
        // A repeated key keeps its last value and counts once in the final check.
        properties.insert_or_assign(std::move(key), *value);
    }
    if (_ok && !AreValidProperties(properties)) _ok = false;
    return _ok ? properties : Properties{};
}

std::vector<std::string> WireReader::Strings(std::size_t maxCount) {
    std::vector<std::string> strings;
    const int count = Int();
    if (!_ok || count < 0 || static_cast<std::size_t>(count) > maxCount) {
        _ok = false;
        return {};
    }
    for (int i = 0; i < count && _ok; ++i) {
        std::string s = String();
        // An empty or overlong entry ends the loop and voids the whole list, including entries
        // already read.
        if (s.empty() || s.size() > WireLimits::kMaxPropertyKeyBytes) _ok = false;
        strings.push_back(std::move(s));
    }
    return _ok ? strings : std::vector<std::string>{};
}

std::vector<Value> WireReader::Rest(std::size_t maxCount) {
    // _next never passes the size, because Next advances only while below it, so the subtraction
    // cannot wrap.
    if (!_ok || _values.size() - _next > maxCount) {
        _ok = false;
        return {};
    }
    std::vector<Value> rest(_values.begin() + static_cast<std::ptrdiff_t>(_next), _values.end());
    _next = _values.size();
    return rest;
}

} // namespace net
