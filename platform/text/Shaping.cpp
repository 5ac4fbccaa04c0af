/*
 * Converts logical-order text to visual order line by line, with FriBidi doing the bidi and Arabic
 * work. The text is decoded to code points, split at newlines, and each line is shaped in place
 * before the whole is encoded back to UTF-8. Lines that need no reordering or joining leave early,
 * and a line that cannot be processed is kept rather than dropped.
 */
#include "platform/text/Shaping.h"

#include "platform/text/Utf.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace text {
namespace {

// Marks that only steer the bidi algorithm, and the filler FriBidi leaves behind a ligature;
// the renderer would draw them as boxes.
bool IsInvisibleControl(char32_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == FRIBIDI_CHAR_FILL;
}

// True when nothing in the line needs reordering or joining.
bool IsPlainLeftToRight(const std::vector<FriBidiCharType>& types) {
    return std::none_of(types.begin(), types.end(), [](FriBidiCharType t) {
        return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT_OR_ISOLATE_OR_BN_OR_NSM(t);
    });
}

FriBidiParType ToParType(BaseDirection direction) {
    switch (direction) {
    case BaseDirection::RightToLeft: return FRIBIDI_PAR_RTL;
    case BaseDirection::LeftToRight: return FRIBIDI_PAR_LTR;
    case BaseDirection::Auto: break;
    }
    // Auto maps to the neutral type, which lets FriBidi settle the direction from the line itself.
    return FRIBIDI_PAR_ON;
}

// Far beyond any label; keeps FriBidi's int indices safe.
constexpr std::size_t kMaxLineLength = 1u << 20;

void ShapeLine(std::u32string& line, BaseDirection direction) {
    if (line.empty() || line.size() > kMaxLineLength) return;
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    auto* chars = reinterpret_cast<FriBidiChar*>(line.data());
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));

    std::vector<FriBidiCharType> types(line.size());
    fribidi_get_bidi_types(chars, length, types.data());
    // A right-to-left base can move even Latin words and punctuation, so only the other directions
    // may leave early.
    if (direction != BaseDirection::RightToLeft && IsPlainLeftToRight(types)) return;

    std::vector<FriBidiBracketType> brackets(line.size());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    std::vector<FriBidiLevel> levels(line.size());
    FriBidiParType base = ToParType(direction);
    // base is read and written: a neutral value is replaced by the direction found, and the
    // reordering below needs that result.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0) {
        return;  // out of memory: the logical text is still readable
    }

    std::vector<FriBidiArabicProp> joining(line.size());
    fribidi_get_joining_types(chars, length, joining.data());
    // Joining looks at neighbours in logical order, so letters take their forms before the line is
    // reordered.
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(kFlags, levels.data(), length, joining.data(), chars);
    if (fribidi_reorder_line(kFlags, types.data(), length, 0, base, levels.data(), chars, nullptr) == 0) return;

    // Runs last because types, levels and joining data are indexed by position; removing
    // characters earlier would shift them.
    std::erase_if(line, IsInvisibleControl);
}

} // namespace

std::string Shape(std::string_view utf8, BaseDirection direction) {
    if (IsAscii(utf8) && direction != BaseDirection::RightToLeft) return std::string(utf8);

    const std::u32string logical = ToUtf32(utf8);
    std::u32string visual;
    visual.reserve(logical.size());
    std::size_t start = 0;
    // The <= lets a text ending in a newline yield a last empty line: for "ab\n" the size is 3,
    // start becomes 3, and that pass ends through lastLine.
    while (start <= logical.size()) {
        std::size_t end = logical.find(U'\n', start);
        const bool lastLine = end == std::u32string::npos;
        if (lastLine) end = logical.size();
        std::size_t lineEnd = end;
        if (lineEnd > start && logical[lineEnd - 1] == U'\r') --lineEnd;

        std::u32string line = logical.substr(start, lineEnd - start);
        ShapeLine(line, direction);
        visual += line;
        visual.append(logical, lineEnd, end - lineEnd);  // the "\r" of a "\r\n", if any
        if (lastLine) break;
        visual.push_back(U'\n');
        start = end + 1;
    }
    return FromUtf32(visual);
}

} // namespace text
