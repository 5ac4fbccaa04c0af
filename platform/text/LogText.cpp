/*
 * Walks outside text one code point at a time, turning each into a piece (an escape or its UTF-8
 * bytes) and appending pieces until the next one would pass the byte limit.
 */
#include "platform/text/LogText.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdio>

namespace text {
namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string Escape(char32_t c) {
    switch (c) {
    case U'\n': return "\\n";
    case U'\r': return "\\r";
    case U'\t': return "\\t";
    default: {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
        return buffer;
    }
    }
}

} // namespace

std::string ForLog(std::string_view outside, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(outside.size(), maxBytes) + 16);
    for (char32_t c : ToUtf32(outside)) {
        std::string piece = IsControl(c) ? Escape(c) : FromUtf32(std::u32string_view(&c, 1));
        if (out.size() + piece.size() > maxBytes) {
            out += "... (" + std::to_string(outside.size()) + " bytes)";
            return out;
        }
        out += piece;
    }
    return out;
}

} // namespace text
