#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace web {

// A decoded picture: rows top to bottom, 4 bytes per pixel (R, G, B, A).
struct Image {
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::vector<std::uint8_t> rgba;

    bool IsEmpty() const { return width == 0 || height == 0; }
};

struct ImageDecodeResult {
    bool ok = false;
    Image image;
    std::string error;  // why decoding failed
};

// Largest side accepted, in pixels: a picture from outside must not claim unbounded memory.
inline constexpr int kMaxImageSide = 4096;

// PNG or JPEG bytes to RGBA8.
[[nodiscard]] ImageDecodeResult DecodeImage(std::span<const std::uint8_t> bytes);

} // namespace web
