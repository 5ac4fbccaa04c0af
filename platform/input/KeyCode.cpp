/*
 * Turns key codes into names and back through one table indexed by the code's number, so a new key
 * needs the same position in the enum and the table. Finding a code scans the table in order;
 * finding a name is a bounds-checked index.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace input {
namespace {

// In the order of KeyCode.
constexpr std::array<std::string_view, KeyCount> kNames = {
    "none",
    "backspace",
    "tab",
    "return",
    "escape",
    "space",
    "delete",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "up",
    "down",
    "right",
    "left",
    "insert",
    "home",
    "end",
    "page up",
    "page down",
    "f1",
    "f2",
    "f3",
    "f4",
    "f5",
    "f6",
    "f7",
    "f8",
    "f9",
    "f10",
    "f11",
    "f12",
    "left shift",
    "right shift",
    "left ctrl",
    "right ctrl",
    "left alt",
    "right alt",
    "enter",
    "mouse 0",
    "mouse 1",
    "mouse 2",
};

// Only `a` is lowered, so `b` must already be lower case, as the table's names are: "F1" matches
// "f1" only when passed first.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}

} // namespace

// The scan starts at 1, so "none" counts as unknown, although KeyName(KeyCode::None) returns it.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (int i = 1; i < KeyCount; ++i)
        if (SameIgnoringCase(name, kNames[static_cast<std::size_t>(i)])) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    auto i = static_cast<int>(key);
    return i >= 0 && i < KeyCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

} // namespace input
