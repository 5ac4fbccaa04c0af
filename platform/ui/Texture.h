#pragma once
#include <cstdint>
#include <vector>

namespace ui {

// A picture made at run time (a downloaded image): rows top to bottom, 4 bytes per pixel (R, G, B, A).
struct Texture {
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::vector<std::uint8_t> rgba;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

} // namespace ui
