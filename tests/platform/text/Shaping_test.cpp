/*
 * Compares logical text with the order and letter forms in which it is drawn. One table feeds two
 * tests: the first checks the exact code points, the second that the output is valid UTF-8 even
 * for broken input. The remaining tests pin text that shaping must hand back untouched.
 */
#include "platform/text/Shaping.h"

#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::BaseDirection;

struct ShapeCase {
    const char* label;
    std::string logical;
    // Four letters can become three code points, as lam and alef merge in the salam row. An
    // invalid byte between those two keeps them apart, so each is drawn in its own form around
    // U+FFFD.
    std::u32string visual;
    // With Auto the first strong letter decides: "Score: ..." stays left to right, while a line
    // that begins in Arabic moves its closing "!" to the left end.
    BaseDirection direction = BaseDirection::Auto;
};

// Expected output in code points, left to right as drawn. Presentation forms: seen initial
// U+FEB3, lam-alef final ligature U+FEFC, meem isolated U+FEE1 and so on.
const ShapeCase kCases[] = {
    {"empty", "", U""},
    {"latin unchanged", "Drift King 2024!", U"Drift King 2024!"},
    {"latin unchanged with explicit ltr", "a (b) c", U"a (b) c", BaseDirection::LeftToRight},
    {"salam joined and reversed", "سلام", U"\uFEE1\uFEFC\uFEB3"},
    {"lam alef alone is the isolated ligature", "لا", U"\uFEFB"},
    {"beit", "بيت", U"\uFE96\uFEF4\uFE91"},
    {"owned label", "تم امتلاكه", U"\uFEEA\uFEDB\uFEFC\uFE98\uFEE3\uFE8D \uFEE2\uFE97"},
    {"european digits stay left to right", "سلام 123", U"123 \uFEE1\uFEFC\uFEB3"},
    {"arabic-indic digits stay left to right", "١٢٣ سلام", U"\uFEE1\uFEFC\uFEB3 \u0661\u0662\u0663"},
    {"latin first keeps a left-to-right line", "Score: سلام", U"Score: \uFEE1\uFEFC\uFEB3"},
    {"latin and digits inside arabic read left to right", "مرحبا Ali 2024!",
     U"!Ali 2024 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
    {"brackets are mirrored", "(سلام)", U"(\uFEE1\uFEFC\uFEB3)"},
    {"direction marks dropped", "\u200Fسلام\u200E", U"\uFEE1\uFEFC\uFEB3"},
    {"lines shaped one by one", "سلام\nعمر", U"\uFEE1\uFEFC\uFEB3\n\uFEAE\uFEE4\uFECB"},
    {"crlf kept", "عمر\r\nabc", U"\uFEAE\uFEE4\uFECB\r\nabc"},
    {"trailing newline kept", "عمر\n", U"\uFEAE\uFEE4\uFECB\n"},
    {"forced right to left moves trailing punctuation", "Hi!", U"!Hi", BaseDirection::RightToLeft},
    {"invalid bytes replaced", "a\xFF\xD8", U"a\uFFFD\uFFFD"},
    {"invalid bytes inside arabic", "سل\xFFام", U"\uFEE1\uFE8D\uFFFD\uFEDE\uFEB3"},
};

TEST(Shape, TableOfTexts) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text::ToUtf32(text::Shape(c.logical, c.direction)), c.visual);
    }
}

TEST(Shape, AsciiComesBackByteForByte) {
    std::string controls = "tab\there\x01\x7F";
    EXPECT_EQ(text::Shape(controls), controls);
}

TEST(Shape, NonArabicUnicodeLeftToRightIsUnchanged) {
    const std::string text = "Café \xF0\x9F\x98\x80 e\xCC\x81";  // emoji and a combining accent
    // The accent must stay a separate code point after its e: shaping does not compose the two
    // into one letter.
    EXPECT_EQ(text::Shape(text), text);
}

TEST(Shape, OutputIsAlwaysValidUtf8) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string once = text::Shape(c.logical, c.direction);
        // Repair changes any invalid sequence, so text that comes through it unchanged was valid
        // already.
        EXPECT_EQ(text::SanitizeUtf8(once), once);
    }
}

} // namespace
