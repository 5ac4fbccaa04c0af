#pragma once
#include "platform/ui/Graphic.h"

#include <string>

namespace ui {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A plain text label (no markup is parsed: a player's name shows as typed).
class Text : public Graphic {
public:
    Text() = default;
    explicit Text(std::string text) : _text(std::move(text)) {}

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    const std::string& font() const { return _font; }  // font asset name
    void SetFont(std::string font) { _font = std::move(font); }
    int fontSize() const { return _fontSize; }          // points
    void SetFontSize(int size) { _fontSize = size < 0 ? 0 : size; }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }

private:
    std::string _text;
    std::string _font;
    int _fontSize = 14;
    TextAlignment _alignment = TextAlignment::UpperLeft;
};

} // namespace ui
