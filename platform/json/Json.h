#pragma once
#include "platform/json/Fields.h"
#include "platform/json/Result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Writing and reading JSON records (see Fields.h for declaring one).
//
// Writing keeps the declared order and names. bool is true/false; integers are JSON integers; float and
// double are written in the shortest form that reads back bit-identical, and a NaN or infinity is written as
// null; std::optional is null when empty; std::shared_ptr is its value; std::vector is an array; records (engine vectors, quaternions and
// colours included) are nested objects. Strings that are not valid UTF-8 get U+FFFD for the bad bytes.
//
// Reading is all or nothing: the result holds a whole record or an error naming the member. The text must be
// one JSON object. A missing member keeps the record's default (as the stored loadouts expect) and unknown
// members are ignored, but a member of the wrong type is an error: null into a float (so a NaN never comes
// back silently), a string into an int, an integer out of the member's range, a number beyond float range,
// a fraction into an int. Integers are accepted for float members.
//
// Arrays and objects nest at most kMaxDepth levels: a deeper text is an error when read, and a deeper
// document is written as null (with an error logged), so neither can exhaust the stack.
namespace json {

enum class Style { Compact, Pretty };

inline constexpr int kMaxDepth = 128;

namespace detail {

using Document = nlohmann::ordered_json;

template <class T>
inline constexpr bool isVector = false;
template <class T, class A>
inline constexpr bool isVector<std::vector<T, A>> = true;

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool isShared = false;
template <class T>
inline constexpr bool isShared<std::shared_ptr<T>> = true;

Document EncodeFloat(float value);
Document EncodeFloat(double value);
std::string DumpDocument(const Document& document, Style style);
Result<Document> ParseDocument(std::string_view text);

template <class T>
Document Encode(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, Document>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return EncodeFloat(value);
    } else if constexpr (isOptional<T>) {
        return value ? Encode(*value) : Document(nullptr);
    } else if constexpr (isShared<T>) {
        // A shared part of a record is written as its value; a missing one as a fresh default.
        return value ? Encode(*value) : Encode(typename T::element_type{});
    } else if constexpr (isVector<T>) {
        auto array = Document::array();
        for (const typename T::value_type& element : value) array.push_back(Encode(element));
        return array;
    } else if constexpr (Record<T>) {
        auto object = Document::object();
        std::apply([&](const auto&... f) { ((object[std::string(f.name)] = Encode(value.*(f.member))), ...); },
                   Fields<T>::value);
        return object;
    } else {
        static_assert(Record<T>, "json: no JSON form for this type; declare json::Fields<T>");
    }
}

// Fills a value from a document, remembering where it failed.
class Decoder {
public:
    template <class T>
    bool Decode(const Document& j, T& out) {
        if constexpr (std::is_same_v<T, Document>) {
            out = j;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Fail(j, "a boolean");
            out = j.get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return Fail(j, "a string");
            out = j.get_ref<const std::string&>();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            if (!Decode(j, raw)) return false;
            out = static_cast<T>(raw);
        } else if constexpr (std::is_integral_v<T>) {
            return DecodeInteger(j, out);
        } else if constexpr (std::is_floating_point_v<T>) {
            return DecodeFloat(j, out);
        } else if constexpr (isOptional<T>) {
            if (j.is_null()) {
                out.reset();
                return true;
            }
            return Decode(j, out.emplace());
        } else if constexpr (isShared<T>) {
            // Read into a fresh object, so a failed read leaves the shared one untouched.
            auto fresh = std::make_shared<typename T::element_type>();
            if (!Decode(j, *fresh)) return false;
            out = std::move(fresh);
        } else if constexpr (isVector<T>) {
            if (!j.is_array()) return Fail(j, "an array");
            out.clear();
            out.reserve(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                typename T::value_type element{};
                if (!Nested("[" + std::to_string(i) + "]", j[i], element)) return false;
                out.push_back(std::move(element));
            }
        } else if constexpr (Record<T>) {
            if (!j.is_object()) return Fail(j, "an object");
            return std::apply([&](const auto&... f) { return (Member(j, f.name, out.*(f.member)) && ...); },
                              Fields<T>::value);
        } else {
            static_assert(Record<T>, "json: no JSON form for this type; declare json::Fields<T>");
        }
        return true;
    }

    const std::string& Error() const { return _error; }

private:
    template <class M>
    bool Member(const Document& object, std::string_view name, M& out) {
        auto it = object.find(std::string(name));
        if (it == object.end()) return true; // missing: keep the default
        return Nested(std::string(_path.empty() ? "" : ".").append(name), *it, out);
    }

    template <class M>
    bool Nested(const std::string& segment, const Document& j, M& out) {
        std::size_t length = _path.size();
        _path += segment;
        bool ok = Decode(j, out);
        if (ok) _path.resize(length);
        return ok;
    }

    template <class T>
    bool DecodeInteger(const Document& j, T& out) {
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (!std::in_range<T>(u)) return Fail(j, "an integer in range");
            out = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            auto s = j.get<std::int64_t>();
            if (!std::in_range<T>(s)) return Fail(j, "an integer in range");
            out = static_cast<T>(s);
        } else {
            return Fail(j, "an integer");
        }
        return true;
    }

    bool DecodeFloat(const Document& j, float& out);
    bool DecodeFloat(const Document& j, double& out);
    bool Fail(const Document& j, std::string_view expected);

    std::string _path;
    std::string _error;
};

} // namespace detail

template <Record T>
std::string Write(const T& record, Style style = Style::Compact) {
    return detail::DumpDocument(detail::Encode(record), style);
}

template <Record T>
Result<T> Read(std::string_view text) {
    auto document = detail::ParseDocument(text);
    if (!document) return Result<T>::Fail(document.error());
    T record{};
    detail::Decoder decoder;
    if (!decoder.Decode(*document, record)) return Result<T>::Fail(decoder.Error());
    return Result<T>::Ok(std::move(record));
}

} // namespace json
