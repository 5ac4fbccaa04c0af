#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <string_view>
#include <tuple>

// Declaring a JSON record: list its members once, in the order they are written, with their JSON names.
//
//   struct Loadout { int spoiler = -1; bool neon = false; engine::Color paint; };
//   template <> struct json::Fields<Loadout> {
//       static constexpr auto value = json::fields(json::field("spoiler", &Loadout::spoiler),
//                                                  json::field("neon", &Loadout::neon),
//                                                  json::field("paint", &Loadout::paint));
//   };
//
// This header is light on purpose: record headers include it; only code that writes or reads includes Json.h.
namespace json {

template <class Owner, class Member>
struct Field {
    std::string_view name;
    Member Owner::*member;
};

template <class Owner, class Member>
constexpr Field<Owner, Member> field(std::string_view name, Member Owner::*member) {
    return {name, member};
}

template <class... Fs>
constexpr std::tuple<Fs...> fields(Fs... fs) {
    return {fs...};
}

// Specialised per record type with a static constexpr `value` made by fields(...).
template <class T>
struct Fields;

template <class T>
concept Record = requires { Fields<T>::value; };

template <>
struct Fields<engine::Vector2> {
    static constexpr auto value = fields(field("x", &engine::Vector2::x), field("y", &engine::Vector2::y));
};

template <>
struct Fields<engine::Vector3> {
    static constexpr auto value =
        fields(field("x", &engine::Vector3::x), field("y", &engine::Vector3::y), field("z", &engine::Vector3::z));
};

template <>
struct Fields<engine::Quaternion> {
    static constexpr auto value = fields(field("x", &engine::Quaternion::x), field("y", &engine::Quaternion::y),
                                         field("z", &engine::Quaternion::z), field("w", &engine::Quaternion::w));
};

template <>
struct Fields<engine::Color> {
    static constexpr auto value = fields(field("r", &engine::Color::r), field("g", &engine::Color::g),
                                         field("b", &engine::Color::b), field("a", &engine::Color::a));
};

} // namespace json
