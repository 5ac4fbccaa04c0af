/*
 * Converts between UTF-8, UTF-16 and UTF-32 and checks that invalid input is repaired with U+FFFD
 * rather than refused. One table serves both directions: its UTF-16 column is the expected result
 * of one test and the source of the repaired UTF-8 in the next.
 */
#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* label;
    // A cut-off but valid beginning counts as one error: E2 82 gives one U+FFFD. Bytes that cannot
    // begin a valid sequence together count singly: 80 may not follow E0, so E0 80 AF gives three.
    std::string input;
    std::u16string utf16;  // what ToUtf16 gives
};

// U+1F600 (grinning face) is one code point, two UTF-16 units.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", u""},
    {"ascii", "Drift King", u"Drift King"},
    {"arabic", "\xD8\xB9\xD9\x85\xD8\xB1", u"\u0639\u0645\u0631"},
    {"emoji is a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    {"two emoji", "\xF0\x9F\x98\x80\xF0\x9F\x9A\x97", u"\xD83D\xDE00\xD83D\xDE97"},
    {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
    {"invalid lead byte", "a\xFFz", u"a\uFFFDz"},
    {"truncated at the end", "a\xE2\x82", u"a\uFFFD"},
    {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(Utf, ToUtf16ConvertsAndRepairs) {
    for (const auto& c : kUtf8Cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text::ToUtf16(c.input), c.utf16);
        // The length counts UTF-16 units, not code points or bytes: one emoji is 4 bytes, 1 code
        // point and 2 units.
        EXPECT_EQ(text::Utf16Length(c.input), c.utf16.size());
    }
}

TEST(Utf, RoundTripsValidTextAndRepairsTheRest) {
    for (const auto& c : kUtf8Cases) {
        SCOPED_TRACE(c.label);
        // Built from the expected UTF-16, so the direct repair and the way through UTF-32 are both
        // held to the same result.
        const std::string repaired = text::FromUtf16(c.utf16);
        EXPECT_EQ(text::SanitizeUtf8(c.input), repaired);
        EXPECT_EQ(text::FromUtf32(text::ToUtf32(c.input)), repaired);
        // Repaired text is valid: a second pass changes nothing.
        EXPECT_EQ(text::SanitizeUtf8(repaired), repaired);
    }
    EXPECT_EQ(text::FromUtf16(u"\u0639\u0645\u0631 \xD83D\xDE00"), "\xD8\xB9\xD9\x85\xD8\xB1 \xF0\x9F\x98\x80");
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
    const struct {
        const char* label;
        std::u16string input;
        std::string utf8;
    } cases[] = {
        {"high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"low alone", u"\xDE00z", "\xEF\xBF\xBDz"},
        {"pair reversed", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high then ascii", u"\xD83Dz", "\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text::FromUtf16(c.input), c.utf8);
    }
}

TEST(Utf, FromUtf32ReplacesNonScalarValues) {
    EXPECT_EQ(text::FromUtf32(U"a"), "a");
    // A surrogate and a value just past the end are replaced, while U+10FFFF, the highest code
    // point, survives as four bytes.
    EXPECT_EQ(text::FromUtf32(std::u32string{0xD800, 0x110000, 0x10FFFF}),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

} // namespace
