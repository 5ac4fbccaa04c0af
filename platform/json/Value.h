#pragma once
#include "platform/json/Json.h"

// Free-form JSON for platform code that must look at documents no record describes (web service answers,
// the remote configuration). Game code uses records (Json.h) instead.
namespace json {

using Value = detail::Document;

// Never throws; an invalid text is an error result.
inline Result<Value> Parse(std::string_view text) { return detail::ParseDocument(text); }
inline std::string Dump(const Value& value, Style style = Style::Compact) { return detail::DumpDocument(value, style); }

// The same rules as Write and Read, for any supported type and for a document already parsed.
template <class T>
Value ToValue(const T& value) {
    return detail::Encode(value);
}

template <class T>
Result<T> FromValue(const Value& value) {
    T out{};
    detail::Decoder decoder;
    if (!decoder.Decode(value, out)) return Result<T>::Fail(decoder.Error());
    return Result<T>::Ok(std::move(out));
}

} // namespace json
