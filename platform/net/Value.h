#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace net {

// What travels between players: state streams, remote call arguments, room and player properties.
// The tag numbers are the wire's type tags and match the variant's alternatives, in order.
enum class ValueType : std::uint8_t {
    Null = 0, // a missing string
    Bool = 1,
    Byte = 2,
    Int = 3, // 32-bit signed
    Float = 4, // 32-bit
    String = 5, // UTF-8
    Vector2 = 6,
    Vector3 = 7,
    Quaternion = 8,
    Color = 9,
};
inline constexpr int kValueTypeCount = 10;

using Value = std::variant<std::nullptr_t, bool, std::uint8_t, std::int32_t, float, std::string, engine::Vector2,
                           engine::Vector3, engine::Quaternion, engine::Color>;
static_assert(std::variant_size_v<Value> == kValueTypeCount);

// Room and player properties by key. Setting a key to null removes it.
using Properties = std::map<std::string, Value, std::less<>>;

inline ValueType TypeOf(const Value& value) { return static_cast<ValueType>(value.index()); }
// "float", "string", ... for error texts.
std::string_view TypeName(ValueType type);

// The value under `key` when it holds a T; null otherwise.
template <class T>
const T* FindProperty(const Properties& properties, std::string_view key) {
    auto it = properties.find(key);
    return it == properties.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace net
