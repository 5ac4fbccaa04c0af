#pragma once
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Conversions between UTF-8, UTF-16 and code points. Malformed input never fails: each broken
// sequence (bad byte, truncated or overlong sequence, encoded surrogate, lone surrogate, value
// above U+10FFFF) becomes one U+FFFD.
std::u32string ToUtf32(std::string_view utf8);
std::string FromUtf32(std::u32string_view codePoints);
std::u16string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

// Length in UTF-16 units, as counted by the analytics cleaning and the name rules.
std::size_t Utf16Length(std::string_view utf8);

bool IsAscii(std::string_view text);

// The text with every broken sequence replaced; valid UTF-8 comes back unchanged.
std::string SanitizeUtf8(std::string_view utf8);

} // namespace text
