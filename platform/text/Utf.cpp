/*
 * Converts between UTF-8, UTF-16 and code points, with one routine decoding UTF-8 and one encoding
 * it. The decoder consumes at least one byte per call, which is what ends the loops built on it.
 * The encoder replaces values that are not Unicode scalars, so lone surrogates from UTF-16 need no
 * handling of their own.
 */
#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdint>

namespace text {
namespace {

// Decodes the sequence at `i`, advancing past it. A broken sequence yields U+FFFD and consumes
// its longest valid prefix (at least one byte), as the Unicode standard recommends.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
    // i must be below s.size() on entry. E2 82 AC decodes as 2, then 0x82, then 0x20AC, each
    // further byte adding six bits.
    const auto lead = static_cast<std::uint8_t>(s[i++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        // Reached by a stray continuation byte, by C0 and C1, which could only start overlong
        // forms, and by F5 and above.
        return kReplacementCharacter;
    }
    for (int k = 1; k < length; ++k) {
        if (i >= s.size()) return kReplacementCharacter;
        const auto next = static_cast<std::uint8_t>(s[i]);
        // The bad byte is not consumed, so it is read again as the next lead: E2 41 gives U+FFFD
        // and then "A".
        if (next < low || next > high) return kReplacementCharacter;
        // The narrowed range applies to the second byte only.
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u32string ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out.push_back(DecodeOne(utf8, i));
    return out;
}

std::string FromUtf32(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = DecodeOne(utf8, i);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves v = 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits
            // 0x200 give DE00.
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // Takes a pair only when both halves are there; a high surrogate followed by anything else
        // is handled alone, and the next unit gets its own turn.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                               (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate is not a scalar: it becomes U+FFFD
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    // Counts what ToUtf16 would produce, without building it; a U+FFFD put in for broken input
    // counts as one unit.
    for (std::size_t i = 0; i < utf8.size();) units += DecodeOne(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

bool IsAscii(std::string_view text) {
    // char may be signed, in which case bytes from 0x80 up would compare as negative without the
    // cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string SanitizeUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return FromUtf32(ToUtf32(utf8));
}

} // namespace text
