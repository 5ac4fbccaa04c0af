/*
 * Maps a type tag to a string literal, so the returned view stays valid for the whole program; a
 * tag outside the enum falls past the switch to "unknown".
 */
#include "platform/net/Value.h"

namespace net {

std::string_view TypeName(ValueType type) {
    switch (type) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Byte: return "byte";
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::String: return "string";
    case ValueType::Vector2: return "Vector2";
    case ValueType::Vector3: return "Vector3";
    case ValueType::Quaternion: return "Quaternion";
    case ValueType::Color: return "Color";
    }
    return "unknown";
}

} // namespace net
