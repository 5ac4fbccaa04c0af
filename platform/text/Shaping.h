#pragma once
#include <string>
#include <string_view>

namespace text {

enum class BaseDirection {
    Auto,         // from the first strong letter of each line; left-to-right when there is none
    RightToLeft,
    LeftToRight,
};

// Prepares a logical-order UTF-8 text for a renderer that draws code points left to right
// without shaping of its own: Arabic letters take their joined presentation forms (with the
// lam-alef ligatures), each line is put into visual order, mirrored brackets are swapped and the
// invisible direction marks are dropped. Latin words and numbers keep reading left to right.
// Used by flat and world-space labels alike. Pure ASCII comes back unchanged; broken UTF-8 is
// repaired with U+FFFD first. Lines ("\n", "\r\n") are shaped one by one and keep their order.
std::string Shape(std::string_view utf8, BaseDirection direction = BaseDirection::Auto);

} // namespace text
