#pragma once
#include "platform/engine/Color.h"

#include <string>
#include <vector>

namespace ui {

// The immediate-mode label: drawn by a component's GUI pass, for that frame only (the frame-rate
// counter). Headless, the labels of the latest frame that drew any are kept for tests and the
// scripted player to read.
class GuiLabel {
public:
    // Screen pixels, counted from the top left corner.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Drawn {
        Rect rect;
        std::string text;
        int fontSize = 0;
        engine::Color color;
        long frame = 0;
    };

    GuiLabel() = delete;

    static void Draw(const Rect& rect, std::string text, int fontSize, engine::Color color);
    // The labels drawn in the latest frame that drew any.
    static const std::vector<Drawn>& LastFrame();
    // Labels drawn in the current frame only (empty when this frame drew none yet).
    static std::vector<Drawn> ThisFrame();
    static void Clear();
};

} // namespace ui
