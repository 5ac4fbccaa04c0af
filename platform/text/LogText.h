#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Outside text (a web answer, a peer's value) made safe for one log line: control characters (C0,
// DEL, C1, the Unicode line and paragraph separators) become escapes such as \n, \r, \t or \u001b,
// broken UTF-8 becomes U+FFFD, and a text longer than `maxBytes` is cut at a character boundary and
// ends with "... (N bytes)", N being the whole length. So no answer can forge a line or fill the log.
std::string ForLog(std::string_view outside, std::size_t maxBytes = 512);

} // namespace text
