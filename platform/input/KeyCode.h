#pragma once
#include <optional>
#include <string_view>

namespace input {

// Keyboard keys and mouse buttons.
enum class KeyCode {
    None, Backspace, Tab, Return, Escape, Space, Delete, Alpha0, Alpha1, Alpha2,
    Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, A, B, C,
    D, E, F, G, H, I, J, K, L, M,
    N, O, P, Q, R, S, T, U, V, W,
    X, Y, Z, UpArrow, DownArrow, RightArrow, LeftArrow, Insert, Home, End,
    PageUp, PageDown, F1, F2, F3, F4, F5, F6, F7, F8,
    F9, F10, F11, F12, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    KeypadEnter, Mouse0, Mouse1, Mouse2,
    Count  // not a key: the number of keys
};

inline constexpr int KeyCount = static_cast<int>(KeyCode::Count);

// Key names as the game writes them: "a", "1", "space", "escape", "return", "enter" (keypad),
// "up", "left shift", "f1", "mouse 0". Case-insensitive; nullopt for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

} // namespace input
