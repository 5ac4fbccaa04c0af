#pragma once
#include <string>
#include <string_view>

namespace text {

// SHA-256 of the bytes, as 64 lower-case hex digits. For identifiers that must be recognisable
// without being readable (a crash report's device key), not for passwords.
std::string Sha256Hex(std::string_view bytes);

} // namespace text
