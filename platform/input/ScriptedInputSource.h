#pragma once
#include "platform/input/InputSource.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace input {

// Input played by a script (tests, the headless player). A press lasts until released; a tap is
// held for exactly the next frame. A press and release between two frames are not seen: tap instead.
class ScriptedInputSource final : public InputSource {
public:
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void TapKey(KeyCode key);
    void PressButton(std::string_view name);
    void ReleaseButton(std::string_view name);
    void TapButton(std::string_view name);
    // An analog value, -1..1 (clamped); it stays until cleared.
    void SetAxis(std::string_view name, float value);
    void ClearAxis(std::string_view name);
    void SetMousePosition(engine::Vector2 position) { _mouse = position; }
    void ReleaseAll();

    void Poll(InputFrame& frame) override;

private:
    std::array<bool, KeyCount> _keys{};
    std::array<bool, KeyCount> _tappedKeys{};
    std::set<std::string, std::less<>> _buttons;
    std::set<std::string, std::less<>> _tappedButtons;
    std::map<std::string, float, std::less<>> _axes;
    engine::Vector2 _mouse;
};

} // namespace input
