#pragma once
#include "platform/net/Result.h"
#include "platform/net/Value.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

    // Writing is inline: a state tick adds some fifty values, each into room the list already has.
    void Add(bool value) { AddAll(value); }
    void Add(std::uint8_t value) { AddAll(value); }
    void Add(std::int32_t value) { AddAll(value); }
    void Add(float value) { AddAll(value); }
    void Add(engine::Vector2 value) { AddAll(value); }
    void Add(engine::Vector3 value) { AddAll(value); }
    void Add(engine::Quaternion value) { AddAll(value); }
    void Add(engine::Color value) { AddAll(value); }
    // Values of the fixed-size types above, in order, with one test for room.
    template <class... T>
    void AddAll(const T&... values) {
        std::uint8_t* c = _codes.Extend(sizeof...(T));
        std::uint8_t* p = _payload.Room((kMaxPayload<T> + ...));
        (Put(values, c, p), ...);
        _payload.size = static_cast<std::size_t>(p - _payload.data());
    }
    void Add(std::string_view utf8); // the caller makes sure it is UTF-8 (see ValueCodec::ToValidUtf8)
    void AddNull() { _codes.Put(kNull); }
    void Add(const Value& value);
    template <class T>
    void Add(T) = delete; // no silent narrowing of a double, a size_t or a char

    // Room for this many values and payload bytes, so that writing a tick allocates once.
    void Reserve(std::size_t values, std::size_t payloadBytes);

    std::size_t Count() const { return _codes.size; }
    bool Empty() const { return _codes.size == 0; }
    ValueType TypeAt(std::size_t index) const {
        assert(index < _codes.size);
        return kTypeOfCode[_codes.room[index]];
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
    // Whether the values from `index` on are of these types (the caller makes sure there are as many).
    template <ValueType... types>
    bool TypesAre(std::size_t index) const {
        assert(index + sizeof...(types) <= _codes.size);
        const std::uint8_t* c = _codes.data() + index;
        return ((kTypeOfCode[*c++] == types) && ...);
    }
    // The values at the cursor, which TypesAre has checked, in order; moves the cursor past them.
    template <class... T>
    void ReadAll(Cursor& at, T&... out) const {
        const std::uint8_t* c = _codes.data() + at.index;
        const std::uint8_t* p = _payload.data() + at.offset;
        ((out = Take<T>(c, p)), ...);
        at.index += sizeof...(T);
        at.offset = static_cast<std::size_t>(p - _payload.data());
    }
    std::vector<Value> Values() const;

    friend bool operator==(const ValueList&, const ValueList&) = default;

    // The value type of each wire type code (see ValueCodec).
    static constexpr ValueType kTypeOfCode[] = {
        ValueType::Null, ValueType::Bool, ValueType::Bool, ValueType::Byte, ValueType::Int, ValueType::Int,
        ValueType::Float, ValueType::String, ValueType::Vector2, ValueType::Vector3, ValueType::Quaternion,
        ValueType::Color,
    };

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

private:
    // Bytes that grow by doubling: the vector's size is the room, `size` the part in use, so adding a
    // value is a bounds test and a store rather than a vector insert. The room of a run that goes is
    // kept for the next one that grows on this thread (a tick makes and drops a few lists a car).
    struct Run {
        std::vector<std::uint8_t> room;
        std::size_t size = 0;

        Run() = default;
        Run(const Run&) = default;
        Run& operator=(const Run&) = default;
        Run(Run&& other) noexcept : room(std::move(other.room)), size(std::exchange(other.size, 0)) {}
        Run& operator=(Run&& other) noexcept {
            if (this == &other) return *this;
            Recycle(room);
            room = std::move(other.room);
            size = std::exchange(other.size, 0);
            return *this;
        }
        ~Run() {
            if (room.capacity() != 0) Recycle(room);
        }
        static void Recycle(std::vector<std::uint8_t>& room);

        std::uint8_t* Extend(std::size_t n) {
            if (room.size() - size < n) Grow(n);
            std::uint8_t* at = room.data() + size;
            size += n;
            return at;
        }
        void Put(std::uint8_t byte) { *Extend(1) = byte; }
        // At least n bytes of room after the used part; the caller sets `size` to what it filled.
        std::uint8_t* Room(std::size_t n) {
            if (room.size() - size < n) Grow(n);
            return room.data() + size;
        }
        void Grow(std::size_t n);
        const std::uint8_t* data() const { return room.data(); }
        std::uint8_t* data() { return room.data(); }
        friend bool operator==(const Run& a, const Run& b) {
            return a.size == b.size && std::equal(a.room.begin(), a.room.begin() + static_cast<std::ptrdiff_t>(a.size),
                                                  b.room.begin());
        }
    };

    // Ints whose zigzag form is below this take the short form (3 varint bytes at most).
    static constexpr std::uint32_t kShortIntLimit = 1u << 21;
    static constexpr std::uint32_t ZigZag(std::int32_t v) {
        return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
    }
    static constexpr std::int32_t UnZigZag(std::uint32_t v) {
        return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u)));
    }
    static void PutU32(std::uint32_t v, std::uint8_t* out) {
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v >> 16);
        out[3] = static_cast<std::uint8_t>(v >> 24);
    }
    static std::uint32_t U32At(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    static float FloatAt(const std::uint8_t* p) { return std::bit_cast<float>(U32At(p)); }
    static void PutVarint(std::uint32_t v, Run& out) {
        while (v >= 0x80) {
            out.Put(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.Put(static_cast<std::uint8_t>(v));
    }
    // Most payload bytes of a fixed-size value.
    template <class T>
    static constexpr std::size_t kMaxPayload = std::is_same_v<T, bool> ? 0
                                               : std::is_same_v<T, std::uint8_t> ? 1
                                               : std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ? 4
                                               : sizeof(T);
    static void PutFloat(float f, std::uint8_t*& p) {
        PutU32(std::bit_cast<std::uint32_t>(f), p);
        p += 4;
    }
    // Writes one value's code at `c` and payload at `p` and moves both past them.
    template <class T>
    static void Put(const T& v, std::uint8_t*& c, std::uint8_t*& p) {
        if constexpr (std::is_same_v<T, bool>) {
            *c++ = v ? kTrue : kFalse;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            *c++ = kByte;
            *p++ = v;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            // Most ints are small: their one-byte form inline, any other out of line (less code a tick).
            if (const std::uint32_t zz = ZigZag(v); zz < 0x80) [[likely]] {
                *c++ = kShortInt;
                *p++ = static_cast<std::uint8_t>(zz);
            } else {
                const Written at = PutWideInt(v, c, p);
                c = at.code;
                p = at.payload;
            }
        } else if constexpr (std::is_same_v<T, float>) {
            *c++ = kFloat;
            PutFloat(v, p);
        } else if constexpr (std::is_same_v<T, engine::Vector2>) {
            *c++ = kVector2;
            PutFloat(v.x, p), PutFloat(v.y, p);
        } else if constexpr (std::is_same_v<T, engine::Vector3>) {
            *c++ = kVector3;
            PutFloat(v.x, p), PutFloat(v.y, p), PutFloat(v.z, p);
        } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
            *c++ = kQuaternion;
            PutFloat(v.x, p), PutFloat(v.y, p), PutFloat(v.z, p), PutFloat(v.w, p);
        } else if constexpr (std::is_same_v<T, engine::Color>) {
            *c++ = kColor;
            PutFloat(v.r, p), PutFloat(v.g, p), PutFloat(v.b, p), PutFloat(v.a, p);
        } else {
            static_assert(sizeof(T) == 0, "ValueList: not a fixed-size value type");
        }
    }
    // An int that does not take the one-byte form, out of line; the pointers go and come back by
    // value so that the inlined values around it keep theirs in registers.
    struct Written {
        std::uint8_t* code;
        std::uint8_t* payload;
    };
    struct Taken {
        std::int32_t value;
        const std::uint8_t* next;
    };
    [[gnu::noinline]] static Written PutWideInt(std::int32_t v, std::uint8_t* c, std::uint8_t* p);
    [[gnu::noinline]] static Taken TakeWideInt(std::uint8_t code, const std::uint8_t* p);
    static float TakeFloat(const std::uint8_t*& p) {
        const float f = FloatAt(p);
        p += 4;
        return f;
    }
    // Reads the value whose code is at `c` and payload at `p`, which a check has passed, and moves
    // both past it.
    template <class T>
    static T Take(const std::uint8_t*& c, const std::uint8_t*& p) {
        const std::uint8_t code = *c++;
        if constexpr (std::is_same_v<T, bool>) {
            assert(code == kFalse || code == kTrue);
            return code == kTrue;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            assert(code == kByte);
            return *p++;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            assert(code == kShortInt || code == kInt);
            if (code == kShortInt && *p < 0x80) [[likely]]
                return UnZigZag(*p++);
            const Taken taken = TakeWideInt(code, p);
            p = taken.next;
            return taken.value;
        } else if constexpr (std::is_same_v<T, float>) {
            assert(code == kFloat);
            return TakeFloat(p);
        } else if constexpr (std::is_same_v<T, std::string>) {
            assert(code == kString);
            const std::uint32_t length = TakeVarint(p);
            std::string text(reinterpret_cast<const char*>(p), length);
            p += length;
            return text;
        } else if constexpr (std::is_same_v<T, engine::Vector2>) {
            assert(code == kVector2);
            const float x = TakeFloat(p);
            return {x, TakeFloat(p)};
        } else if constexpr (std::is_same_v<T, engine::Vector3>) {
            assert(code == kVector3);
            const float x = TakeFloat(p), y = TakeFloat(p);
            return {x, y, TakeFloat(p)};
        } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
            assert(code == kQuaternion);
            const float x = TakeFloat(p), y = TakeFloat(p), z = TakeFloat(p);
            return {x, y, z, TakeFloat(p)};
        } else if constexpr (std::is_same_v<T, engine::Color>) {
            assert(code == kColor);
            const float r = TakeFloat(p), g = TakeFloat(p), b = TakeFloat(p);
            return {r, g, b, TakeFloat(p)};
        } else {
            static_assert(sizeof(T) == 0, "ValueList: not a value type");
        }
    }
    // A varint that a check has already passed.
    static std::uint32_t TakeVarint(const std::uint8_t*& p) {
        if (*p < 0x80) return *p++;
        std::uint32_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = *p++;
            v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (b < 0x80) return v;
        }
    }

    // Checks value i, of this code, whose payload starts at `offset`: where the next one starts, or
    // kFaulty with the fault set.
    static constexpr std::size_t kFaulty = static_cast<std::size_t>(-1);
    static std::size_t CheckValue(std::span<const std::uint8_t> bytes, std::size_t i, std::uint8_t code,
                                  std::size_t offset, std::string& fault);
    // The wire form checked whole; with `into`, its codes kept there and where the payloads start.
    static Result<std::size_t> Walk(std::span<const std::uint8_t> bytes, ValueList* into, std::size_t* payloadAt);
    // Whether the payloads from `offset` on are what the n types at `types` need, by the checks a
    // list with these types took before (kept per thread): true only where Walk would take them.
    static bool FitsKnownTypes(std::span<const std::uint8_t> bytes, std::size_t n, const std::uint8_t* types,
                               std::size_t typeBytes, std::size_t offset);

    Run _codes; // one wire type code per value
    Run _payload;
};

template <class T>
T ValueList::Read(Cursor& at) const {
    assert(at.index < _codes.size);
    T value;
    ReadAll(at, value);
    return value;
}

} // namespace net
