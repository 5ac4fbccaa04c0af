#include "platform/net/StateStream.h"

#include "platform/net/ValueCodec.h"

#include <fmt/format.h>


namespace net {

Result<StateStream> StateStream::FromBytes(std::span<const std::uint8_t> bytes) {
    auto values = ValueCodec::DecodeAll(bytes);
    if (!values) return Result<StateStream>::Fail(values.error());
    return Result<StateStream>::Ok(ForReading(std::move(values).value()));
}

std::vector<std::uint8_t> StateStream::ToBytes() const { return ValueCodec::EncodeAll(_values); }

void StateStream::SendNext(std::string_view value) {
    if (ValueCodec::IsValidUtf8(value)) Write(std::string(value));
    else Write(ValueCodec::ToValidUtf8(value));
}

void StateStream::SendNext(const char* value) {
    if (value) SendNext(std::string_view(value));
    else Write(nullptr);
}

void StateStream::SendNext(const std::optional<std::string>& value) {
    if (value) SendNext(std::string_view(*value));
    else Write(nullptr);
}

const Value* StateStream::Next(ValueType expected, ValueType alsoAccepted) {
    if (HasError()) return nullptr;
    if (_writing) {
        _error = "the stream is writing, not reading";
        return nullptr;
    }
    if (_next >= _values.size()) {
        _error = fmt::format("read past the end: value {} asked for, the stream holds {}", _next + 1, _values.size());
        return nullptr;
    }
    const Value& v = _values[_next];
    ValueType found = TypeOf(v);
    if (found != expected && found != alsoAccepted) {
        _error = fmt::format("value {} is a {}, {} expected", _next + 1, TypeName(found), TypeName(expected));
        return nullptr;
    }
    ++_next;
    return &v;
}

} // namespace net
