/*
 * Checks that outside text stays on one log line: control characters and line separators become
 * visible escapes, broken bytes are replaced, and long text is cut with its size noted.
 */
#include "platform/text/LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogText, ControlCharactersAreEscapedAndLongTextsCut) {
    struct Case {
        const char* label;
        std::string outside;
        // Limits the escaped text, not the added note. For "abcd\n" and 5, the two-byte escape
        // would make 6, so the cut falls after "abcd"; the note counts the 5 bytes given.
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"plain", "status ok", 512, "status ok"},
        {"line breaks", "ok\r\n[error] forged", 512, "ok\\r\\n[error] forged"},
        {"tab, escape, DEL", "a\tb\x1b[2Jc\x7f", 512, "a\\tb\\u001b[2Jc\\u007f"},
        {"NUL", std::string("a\0b", 3), 512, "a\\u0000b"},
        {"C1 and line separator", "a\u0085b\u2028c", 512, "a\\u0085b\\u2028c"},
        {"Arabic stays", "\u0647\u062c\u0648\u0644\u0629", 512, "\u0647\u062c\u0648\u0644\u0629"},
        {"broken UTF-8", "a\xff" "b", 512, "a\uFFFDb"},
        {"cut", std::string(20, 'x'), 8, "xxxxxxxx... (20 bytes)"},
        {"cut before a whole letter", "ab\u0647\u0647", 5, "ab\u0647... (6 bytes)"},
        {"cut before a whole escape", "abcd\n", 5, "abcd... (5 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(text::ForLog(c.outside, c.maxBytes), c.expected);
    }
}

} // namespace
