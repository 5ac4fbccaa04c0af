/*
 * Builds streams for writing or reading, sends strings and nulls, and words the error when a read
 * fails. Both reading factories end in the same ValueList form, so the header's typed reads work
 * alike on decoded values and on wire bytes. A failed read ends in Refuse, which stops the stream.
 */
#include "platform/net/StateStream.h"

#include "platform/net/ValueCodec.h"

#include <fmt/format.h>

namespace net {

[[gnu::hot]] StateStream StateStream::ForWriting() {
    ValueList list;
    list.Reserve(64, 256); // a car's tick fits: 53 values, about 170 payload bytes
    return StateStream(true, std::move(list));
}

StateStream StateStream::ForReading(const std::vector<Value>& values) {
    ValueList list;
    for (const Value& v : values) {
        // Strings as a peer's writer would send them.
        if (const auto* s = std::get_if<std::string>(&v); s && !ValueCodec::IsValidUtf8(*s))
            list.Add(std::string_view(ValueCodec::ToValidUtf8(*s)));
        else
            list.Add(v);
    }
    return StateStream(false, std::move(list));
}

[[gnu::hot]] Result<StateStream> StateStream::FromBytes(std::span<const std::uint8_t> bytes) {
    auto list = ValueList::Parse(bytes);
    if (!list) return Result<StateStream>::Fail(list.error());
    return Result<StateStream>::Ok(StateStream(false, std::move(list).value()));
}

[[gnu::hot]] void StateStream::SendNext(std::string_view value) {
    if (ValueCodec::IsValidUtf8(value)) Write(value);
    else Write(std::string_view(ValueCodec::ToValidUtf8(value)));
}

void StateStream::SendNext(const char* value) {
    // A string_view built from a null pointer is undefined, so null takes the nullptr overload.
    if (value) SendNext(std::string_view(value));
    else SendNext(nullptr);
}

void StateStream::SendNext(std::nullptr_t) {
    assert(_writing && "SendNext on a reading stream");
    // The assert is gone under NDEBUG; this test still keeps a reading stream's list unchanged.
    if (_writing) _list.AddNull();
}

void StateStream::SendNext(const std::optional<std::string>& value) {
    if (value) SendNext(std::string_view(*value));
    else SendNext(nullptr);
}

const std::string& StateStream::Refuse(ValueType expected) {
    // NextIs and ReceiveInto compare the position with this count, so zero makes later reads fail;
    // the early return below keeps the first error's text.
    _readable = 0;
    if (HasError()) return _error;
    if (_writing) {
        _error = "the stream is writing, not reading";
    } else if (_at.index >= _list.Count()) {
        // Positions count from 0 but the text from 1: with 3 values all read, index 3 reports
        // value 4.
        _error = fmt::format("read past the end: value {} asked for, the stream holds {}", _at.index + 1, _list.Count());
    } else {
        _error = fmt::format("value {} is a {}, {} expected", _at.index + 1, TypeName(_list.TypeAt(_at.index)),
                             TypeName(expected));
    }
    return _error;
}

} // namespace net
