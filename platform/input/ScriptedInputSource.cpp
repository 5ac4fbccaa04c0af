/*
 * Holds what a script keeps down and copies it into the frame at each Poll. A tap is marked twice,
 * as held and as tapped; Poll reports it, then drops both marks. Press, release and tap each
 * settle both marks, so the last call before a Poll decides what that key or button does.
 */
#include "platform/input/ScriptedInputSource.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace input {
namespace {
std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
// Refusing None and Count keeps every index inside the arrays.
bool Valid(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
} // namespace

void ScriptedInputSource::PressKey(KeyCode key) {
    if (!Valid(key)) return;
    _keys[Index(key)] = true;
    _tappedKeys[Index(key)] = false;
}

void ScriptedInputSource::ReleaseKey(KeyCode key) {
    if (!Valid(key)) return;
    _keys[Index(key)] = false;
    _tappedKeys[Index(key)] = false;
}

// Tapping a key already held turns the press into a tap: it is up after the next Poll.
void ScriptedInputSource::TapKey(KeyCode key) {
    if (!Valid(key)) return;
    _keys[Index(key)] = true;
    _tappedKeys[Index(key)] = true;
}

void ScriptedInputSource::PressButton(std::string_view name) {
    _buttons.emplace(name);
    if (auto it = _tappedButtons.find(name); it != _tappedButtons.end()) _tappedButtons.erase(it);
}

void ScriptedInputSource::ReleaseButton(std::string_view name) {
    if (auto it = _buttons.find(name); it != _buttons.end()) _buttons.erase(it);
    if (auto it = _tappedButtons.find(name); it != _tappedButtons.end()) _tappedButtons.erase(it);
}

void ScriptedInputSource::TapButton(std::string_view name) {
    _buttons.emplace(name);
    _tappedButtons.emplace(name);
}

void ScriptedInputSource::SetAxis(std::string_view name, float value) {
    // A NaN leaves the axis as it was; 1.5 is stored as 1.
    if (std::isnan(value)) return;
    _axes.insert_or_assign(std::string(name), engine::Mathf::Clamp(value, -1.0f, 1.0f));
}

void ScriptedInputSource::ClearAxis(std::string_view name) {
    if (auto it = _axes.find(name); it != _axes.end()) _axes.erase(it);
}

// The mouse position is kept.
void ScriptedInputSource::ReleaseAll() {
    _keys.fill(false);
    _tappedKeys.fill(false);
    _buttons.clear();
    _tappedButtons.clear();
    _axes.clear();
}

void ScriptedInputSource::Poll(InputFrame& frame) {
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        // Copied before the tap is cleared, or the tap would never reach a frame.
        frame.keys[i] = _keys[i];
        if (_tappedKeys[i]) _keys[i] = _tappedKeys[i] = false;
    }
    frame.buttons.assign(_buttons.begin(), _buttons.end());
    for (const auto& name : _tappedButtons) _buttons.erase(name);
    _tappedButtons.clear();
    frame.axes.assign(_axes.begin(), _axes.end());
    frame.mousePosition = _mouse;
}

} // namespace input
