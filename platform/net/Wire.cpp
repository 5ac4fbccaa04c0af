#include "platform/net/Wire.h"

#include "platform/net/ValueCodec.h"

namespace net {

bool IsValidName(std::string_view name) {
    if (name.empty() || !ValueCodec::IsValidUtf8(name)) return false;
    std::size_t codePoints = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if ((c & 0xC0) != 0x80) ++codePoints;
    }
    return codePoints <= WireLimits::kMaxNameCodePoints;
}

bool AreValidProperties(const Properties& properties) {
    if (properties.size() > WireLimits::kMaxProperties) return false;
    for (const auto& [key, value] : properties) {
        if (key.empty() || key.size() > WireLimits::kMaxPropertyKeyBytes) return false;
        if (const auto* s = std::get_if<std::string>(&value); s && s->size() > WireLimits::kMaxPropertyStringBytes)
            return false;
    }
    return true;
}

WireWriter& WireWriter::AddProperties(const Properties& properties) {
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

std::vector<std::uint8_t> WireWriter::Bytes() const { return ValueCodec::EncodeAll(_values); }

Result<WireReader> WireReader::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > WireLimits::kMaxMessageBytes) return Result<WireReader>::Fail("message too large");
    auto values = ValueCodec::DecodeAll(bytes);
    if (!values) return Result<WireReader>::Fail(values.error());
    if (values->empty()) return Result<WireReader>::Fail("empty message");
    const auto* op = std::get_if<std::uint8_t>(&values->front());
    if (!op) return Result<WireReader>::Fail("message without an operation");
    return Result<WireReader>::Ok(WireReader(static_cast<Op>(*op), std::move(values).value()));
}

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
    return name;
}

Properties WireReader::PropertiesTable() {
    Properties properties;
    const int count = Int();
    if (!_ok || count < 0 || static_cast<std::size_t>(count) > WireLimits::kMaxProperties) {
        _ok = false;
        return {};
    }
    for (int i = 0; i < count && _ok; ++i) {
        std::string key = String();
        const Value* value = Next();
        if (!value) break;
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
        if (s.empty() || s.size() > WireLimits::kMaxPropertyKeyBytes) _ok = false;
        strings.push_back(std::move(s));
    }
    return _ok ? strings : std::vector<std::string>{};
}

std::vector<Value> WireReader::Rest(std::size_t maxCount) {
    if (!_ok || _values.size() - _next > maxCount) {
        _ok = false;
        return {};
    }
    std::vector<Value> rest(_values.begin() + static_cast<std::ptrdiff_t>(_next), _values.end());
    _next = _values.size();
    return rest;
}

} // namespace net
