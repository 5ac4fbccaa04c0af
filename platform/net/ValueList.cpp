#include "platform/net/ValueList.h"

#include "platform/net/ValueCodec.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

namespace net {
namespace {

static_assert(std::size(ValueList::kTypeOfCode) == ValueList::kCodeCount);

// What each of the 16 codes takes after it: its payload bytes, or one of the marks below.
constexpr std::uint8_t kSaysItsLength = 0xFE; // the short int and the string
constexpr std::uint8_t kChecked = 0xFD;       // the long int, which must not be short
constexpr std::uint8_t kNoCode = 0xFF;
constexpr std::uint8_t kPayloadOf[16] = {0, 0, 0, 1, kSaysItsLength, kChecked, 4, kSaysItsLength,
                                         8, 12, 16, 16, kNoCode, kNoCode, kNoCode, kNoCode};

// Per type byte, how its two values are checked at once: the payload bytes of both (bits 0-7), a
// short int taken at its one-byte form (most of them), and which of the two are short ints; kSlowPair
// (no payload) when one of them needs more (a long int, a string, no type).
constexpr unsigned kLowShortInt = 0x100, kHighShortInt = 0x200, kSlowPair = 0x400;
constexpr std::size_t kMostPairPayload = 32;
constexpr auto kPairCheck = [] {
    std::array<std::uint16_t, 256> pairs{};
    for (std::size_t b = 0; b < pairs.size(); ++b) {
        const std::size_t low = b & 15, high = b >> 4;
        const auto bytes = [](std::size_t code) { return code == ValueList::kShortInt ? std::uint8_t{1} : kPayloadOf[code]; };
        if (bytes(low) > 16 || bytes(high) > 16) {
            pairs[b] = kSlowPair;
            continue;
        }
        pairs[b] = static_cast<std::uint16_t>((bytes(low) + bytes(high)) | (low == ValueList::kShortInt ? kLowShortInt : 0) |
                                              (high == ValueList::kShortInt ? kHighShortInt : 0));
    }
    return pairs;
}();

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

// Rooms of runs that went, per thread, for the next runs that grow.
struct Spares {
    static constexpr std::size_t kMostRooms = 16;
    static constexpr std::size_t kLargestRoom = 4096;
    std::vector<std::vector<std::uint8_t>> rooms;
    ~Spares();
};
thread_local Spares t_spares;
// Set once the thread's spares are destroyed: a run that goes later frees its room as usual.
thread_local bool t_sparesGone = false;
Spares::~Spares() { t_sparesGone = true; }

// The wire's type bytes, two codes each (low half first), as one code a byte.
void UnpackCodes(const std::uint8_t* types, std::size_t pairs, std::uint8_t* codes) {
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four type bytes into eight codes at once.
        for (; k + 4 <= pairs; k += 4) {
            std::uint32_t four;
            std::memcpy(&four, types + k, 4);
            std::uint64_t x = four;
            x = (x | x << 16) & 0x0000FFFF0000FFFFull;
            x = (x | x << 8) & 0x00FF00FF00FF00FFull;
            x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
            std::memcpy(codes + 2 * k, &x, 8);
        }
    }
    for (; k < pairs; ++k) {
        codes[2 * k] = types[k] & 0x0F;
        codes[2 * k + 1] = types[k] >> 4;
    }
}

// Whether the pair of values whose type byte gives `check` and whose payload starts at `at` needs
// more than its fixed size: a string, a long int, a short int longer than a byte, bytes cut short.
// Tested without a branch; `at` is at least 1, and the reads stay inside the bytes.
bool PairNeedsACloserLook(unsigned check, const std::uint8_t* data, std::size_t size, std::size_t at) {
    const std::size_t payload = check & 0xFF;
    if (size - at >= kMostPairPayload) [[likely]] // room for any pair: nothing to clamp
        return ((check >> 10) | ((check >> 8) & (data[at] >> 7)) | ((check >> 9) & (data[at + payload - 1] >> 7))) & 1;
    const std::size_t first = at < size ? at : size - 1;
    const std::size_t last = at + payload - 1 < size ? at + payload - 1 : size - 1;
    const unsigned closer = (check >> 10) | static_cast<unsigned>(at + payload > size) |
                            ((check >> 8) & (data[first] >> 7)) | ((check >> 9) & (data[last] >> 7));
    return closer & 1;
}

// What checking a list of known types comes down to: runs of fixed-size payloads, each followed by a
// value that needs its own check (a string, a long int) or by the end; the short ints in a run are
// taken at their one-byte form, the usual one. Streams send the same types tick after tick.
struct KnownTypes {
    static constexpr std::size_t kMostTypeBytes = 64;
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
    struct Run {
        std::size_t fixed = 0;     // payload bytes of the fixed-size values, short ints at one byte
        std::size_t firstShort = 0; // in `shortAt`
        std::size_t shorts = 0;
        std::size_t value = kEnd;  // the value after the run, or kEnd
        std::uint8_t code = 0;
    };
    std::size_t count = 0;
    std::size_t typeBytes = 0; // 0 for an unused slot
    std::array<std::uint8_t, kMostTypeBytes> types{};
    bool usable = false;                 // false when a code is unknown: the walk names the fault
    std::vector<Run> runs;
    std::vector<std::uint16_t> shortAt;  // payload offset of each short int from the start of its run

    void Learn(std::size_t n, const std::uint8_t* typeBytesAt, std::size_t bytes) {
        count = n;
        typeBytes = bytes;
        std::memcpy(types.data(), typeBytesAt, bytes);
        usable = true;
        runs.clear();
        shortAt.clear();
        Run run;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t code = i % 2 ? typeBytesAt[i / 2] >> 4 : typeBytesAt[i / 2] & 0x0F;
            if (code >= ValueList::kCodeCount) {
                usable = false;
                return;
            }
            if (code == ValueList::kString || code == ValueList::kInt) {
                run.value = i;
                run.code = code;
                runs.push_back(run);
                run = Run{};
                run.firstShort = shortAt.size();
            } else if (code == ValueList::kShortInt) {
                shortAt.push_back(static_cast<std::uint16_t>(run.fixed));
                ++run.shorts;
                ++run.fixed;
            } else {
                run.fixed += kPayloadOf[code];
            }
        }
        runs.push_back(run);
    }
};
// A few kinds of list a thread reads (a car's tick, a pedestrian's), replaced in turn.
thread_local std::array<KnownTypes, 4> t_known;
thread_local std::size_t t_nextKnown = 0;

[[gnu::hot]] const KnownTypes& KnownTypesOf(std::size_t n, const std::uint8_t* types, std::size_t typeBytes) {
    for (const KnownTypes& known : t_known)
        if (known.typeBytes == typeBytes && known.count == n && std::memcmp(known.types.data(), types, typeBytes) == 0)
            return known;
    KnownTypes& slot = t_known[t_nextKnown];
    t_nextKnown = (t_nextKnown + 1) % t_known.size();
    slot.Learn(n, types, typeBytes);
    return slot;
}

[[gnu::cold]] std::string Malformed(std::size_t value, std::size_t offset, std::string_view what) {
    return fmt::format("malformed value {} at byte {}: {}", value + 1, offset, what);
}

} // namespace

[[gnu::hot]] std::size_t ValueList::CheckValue(std::span<const std::uint8_t> bytes, std::size_t i, std::uint8_t code,
                                  std::size_t offset, std::string& fault) {
    const std::size_t size = bytes.size();
    const std::uint8_t payload = kPayloadOf[code];
    if (payload <= 16) {
        if (size - offset >= payload) return offset + payload;
        fault = Malformed(i, offset, fmt::format("{} cut short", TypeName(kTypeOfCode[code])));
        return kFaulty;
    }
    switch (code) {
    case kShortInt: {
        std::size_t end = offset;
        const auto v = Varint(bytes, end);
        if (v && *v < kShortIntLimit) return end;
        fault = Malformed(i, offset, "bad short int");
        return kFaulty;
    }
    case kInt:
        if (size - offset < 4) {
            fault = Malformed(i, offset, "int cut short");
            return kFaulty;
        }
        if (ZigZag(static_cast<std::int32_t>(U32At(bytes.data() + offset))) <
            kShortIntLimit) {
            fault = Malformed(i, offset, "a short int in the long form");
            return kFaulty;
        }
        return offset + 4;
    case kString: {
        std::size_t end = offset;
        const auto length = Varint(bytes, end);
        if (!length) {
            fault = Malformed(i, offset, "bad string length");
            return kFaulty;
        }
        if (*length > size - end) {
            fault = Malformed(i, offset, fmt::format("string of {} bytes cut short", *length));
            return kFaulty;
        }
        std::string_view text(reinterpret_cast<const char*>(bytes.data() + end), *length);
        if (!ValueCodec::IsValidUtf8(text)) {
            fault = Malformed(i, offset, "string is not UTF-8");
            return kFaulty;
        }
        return end + *length;
    }
    default: fault = Malformed(i, offset, fmt::format("unknown type code {}", code)); return kFaulty;
    }
}


// One pass over the bytes: each value's code and payload checked, the codes kept when `into` is
// given (its payload is the caller's to copy).
[[gnu::hot]] Result<std::size_t> ValueList::Walk(std::span<const std::uint8_t> bytes, ValueList* into, std::size_t* payloadAt) {
    std::size_t at = 0;
    const auto count = ValueCodec::ReadVarint(bytes, at);
    if (!count) return Result<std::size_t>::Fail("malformed value list: no count");
    // Every value takes half a byte of types at least: a count past that cannot be.
    const std::size_t n = *count;
    const std::size_t typeBytes = (n + 1) / 2;
    if (typeBytes > bytes.size() - at)
        return Result<std::size_t>::Fail(fmt::format("malformed value list: {} values in {} bytes", n, bytes.size()));
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    const std::uint8_t* types = data + at;
    if (n % 2 == 1 && (types[typeBytes - 1] >> 4) != kNoType)
        return Result<std::size_t>::Fail("malformed value list: the half byte after the last type is not 15");
    std::size_t offset = at + typeBytes;
    std::uint8_t* codes = into ? into->_codes.Extend(n) : nullptr;
    const std::size_t pairs = n / 2;
    if (codes) {
        UnpackCodes(types, pairs, codes);
        if (n % 2 == 1) codes[n - 1] = types[pairs] & 0x0F;
    }
    if (FitsKnownTypes(bytes, n, types, typeBytes, offset)) [[likely]] {
        if (payloadAt) *payloadAt = at + typeBytes;
        return Result<std::size_t>::Ok(n);
    }
    // Value by value, to name the fault. Two values a type byte: the usual pair checked at once,
    // any other value by itself.
    std::string fault;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::uint8_t both = types[k];
        const unsigned check = kPairCheck[both];
        if (!PairNeedsACloserLook(check, data, size, offset)) [[likely]] {
            offset += check & 0xFF;
            continue;
        }
        offset = CheckValue(bytes, 2 * k, both & 0x0F, offset, fault);
        if (offset != kFaulty) offset = CheckValue(bytes, 2 * k + 1, both >> 4, offset, fault);
        if (offset == kFaulty) return Result<std::size_t>::Fail(std::move(fault));
    }
    const std::size_t i = 2 * pairs;
    if (i < n) {
        const std::uint8_t last = types[i >> 1] & 0x0F;
        offset = CheckValue(bytes, i, last, offset, fault);
        if (offset == kFaulty) return Result<std::size_t>::Fail(std::move(fault));
    }
    if (offset != size)
        return Result<std::size_t>::Fail(
            fmt::format("malformed value list: bytes left after the last value: {}", size - offset));
    if (payloadAt) *payloadAt = at + typeBytes;
    return Result<std::size_t>::Ok(n);
}

[[gnu::hot]] bool ValueList::FitsKnownTypes(std::span<const std::uint8_t> bytes, std::size_t n, const std::uint8_t* types,
                               std::size_t typeBytes, std::size_t offset) {
    if (typeBytes > KnownTypes::kMostTypeBytes) return false;
    const KnownTypes& known = KnownTypesOf(n, types, typeBytes);
    if (!known.usable) return false;
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::string fault;
    for (const KnownTypes::Run& run : known.runs) {
        if (size - offset < run.fixed) return false;
        unsigned high = 0;
        for (std::size_t j = run.firstShort; j < run.firstShort + run.shorts; ++j) high |= data[offset + known.shortAt[j]];
        if (high & 0x80) return false; // a short int of more than a byte: the walk reads it
        offset += run.fixed;
        if (run.value == KnownTypes::kEnd) break;
        offset = CheckValue(bytes, run.value, run.code, offset, fault);
        if (offset == kFaulty) return false;
    }
    return offset == size;
}

[[gnu::hot]] Result<ValueList> ValueList::Parse(std::span<const std::uint8_t> bytes) {
    ValueList list;
    std::size_t payloadAt = 0;
    auto walked = Walk(bytes, &list, &payloadAt);
    if (!walked) return Result<ValueList>::Fail(walked.error());
    if (const std::size_t length = bytes.size() - payloadAt)
        std::memcpy(list._payload.Extend(length), bytes.data() + payloadAt, length);
    return Result<ValueList>::Ok(std::move(list));
}

Result<std::size_t> ValueList::Check(std::span<const std::uint8_t> bytes) { return Walk(bytes, nullptr, nullptr); }

// ---- writing

[[gnu::hot]] void ValueList::Run::Grow(std::size_t n) {
    if (room.capacity() == 0 && !t_sparesGone && !t_spares.rooms.empty()) {
        room = std::move(t_spares.rooms.back());
        t_spares.rooms.pop_back();
        if (room.size() - size >= n) return;
    }
    room.resize(std::max({2 * room.size(), size + n, std::size_t{16}}));
}

[[gnu::hot]] void ValueList::Run::Recycle(std::vector<std::uint8_t>& room) {
    if (t_sparesGone || room.capacity() == 0 || room.capacity() > Spares::kLargestRoom) return;
    auto& rooms = t_spares.rooms;
    if (rooms.size() >= Spares::kMostRooms) return;
    if (rooms.capacity() == 0) rooms.reserve(Spares::kMostRooms);
    room.resize(room.capacity());
    rooms.push_back(std::move(room));
}

ValueList::Written ValueList::PutWideInt(std::int32_t v, std::uint8_t* c, std::uint8_t* p) {
    std::uint32_t zz = ZigZag(v);
    if (zz < kShortIntLimit) {
        *c++ = kShortInt;
        for (; zz >= 0x80; zz >>= 7) *p++ = static_cast<std::uint8_t>(zz | 0x80);
        *p++ = static_cast<std::uint8_t>(zz);
    } else {
        *c++ = kInt;
        PutU32(static_cast<std::uint32_t>(v), p);
        p += 4;
    }
    return {c, p};
}

[[gnu::hot]] void ValueList::Add(std::string_view utf8) {
    assert(ValueCodec::IsValidUtf8(utf8) && "ValueList: a string must be UTF-8");
    assert(utf8.size() <= std::numeric_limits<std::uint32_t>::max());
    _codes.Put(kString);
    PutVarint(static_cast<std::uint32_t>(utf8.size()), _payload);
    if (!utf8.empty()) std::memcpy(_payload.Extend(utf8.size()), utf8.data(), utf8.size());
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

[[gnu::hot]] void ValueList::Reserve(std::size_t values, std::size_t payloadBytes) {
    (void)_codes.Room(values);
    (void)_payload.Room(payloadBytes);
}

std::size_t ValueList::ByteCount() const {
    return VarintBytes(static_cast<std::uint32_t>(_codes.size)) + (_codes.size + 1) / 2 + _payload.size;
}

[[gnu::hot]] void ValueList::AppendTo(std::vector<std::uint8_t>& out) const {
    const std::size_t n = _codes.size;
    const std::size_t start = out.size();
    out.resize(start + ByteCount());
    std::uint8_t* p = out.data() + start;
    for (std::uint32_t v = static_cast<std::uint32_t>(n); ; v >>= 7) {
        if (v < 0x80) {
            *p++ = static_cast<std::uint8_t>(v);
            break;
        }
        *p++ = static_cast<std::uint8_t>(v | 0x80);
    }
    const std::uint8_t* codes = _codes.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight codes into four type bytes at once; every code is below 16.
        for (; i + 8 <= n; i += 8, p += 4) {
            std::uint64_t x;
            std::memcpy(&x, codes + i, 8);
            x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
            x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
            const auto four = static_cast<std::uint32_t>(x | x >> 16);
            std::memcpy(p, &four, 4);
        }
    }
    for (; i + 1 < n; i += 2) *p++ = static_cast<std::uint8_t>(codes[i] | codes[i + 1] << 4);
    if (i < n) *p++ = static_cast<std::uint8_t>(codes[i] | kNoType << 4);
    if (_payload.size) std::memcpy(p, _payload.data(), _payload.size);
}

[[gnu::hot]] std::vector<std::uint8_t> ValueList::Bytes() const {
    std::vector<std::uint8_t> out;
    AppendTo(out);
    return out;
}

// ---- reading


ValueList::Taken ValueList::TakeWideInt(std::uint8_t code, const std::uint8_t* p) {
    if (code == kShortInt) {
        const std::int32_t v = UnZigZag(TakeVarint(p));
        return {v, p};
    }
    return {static_cast<std::int32_t>(U32At(p)), p + 4};
}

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
    assert(at.index < _codes.size);
    const std::uint8_t code = _codes.room[at.index++];
    const std::uint8_t* p = _payload.data() + at.offset;
    if (code == kShortInt) {
        (void)TakeVarint(p);
    } else if (code == kString) {
        const std::uint32_t length = TakeVarint(p);
        p += length;
    } else {
        p += code == kInt ? 4 : kPayloadOf[code];
    }
    at.offset = static_cast<std::size_t>(p - _payload.data());
}

std::vector<Value> ValueList::Values() const {
    std::vector<Value> values;
    values.reserve(_codes.size);
    Cursor at;
    while (at.index < _codes.size) values.push_back(ReadValue(at));
    return values;
}

} // namespace net
