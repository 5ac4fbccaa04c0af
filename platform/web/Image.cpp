/*
 * Decodes PNG or JPEG bytes held in memory to RGBA pixels with stb_image, which the macros before
 * its include compile in here. DecodeImage reads the header first, refuses sides over the limit,
 * and only then decodes in full. Each failure returns early with an error text and ok still false.
 */
#include "platform/web/Image.h"

#include <climits>
#include <cstring>

// Internal linkage keeps this copy of the decoder private to the web layer.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace web {

// Ties the public limit to the decoder's own; changing one alone stops the build.
static_assert(kMaxImageSide == STBI_MAX_DIMENSIONS);

ImageDecodeResult DecodeImage(std::span<const std::uint8_t> bytes) {
    ImageDecodeResult result;
    if (bytes.empty()) {
        result.error = "empty image data";
        return result;
    }
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = "image data too large";
        return result;
    }
    const auto length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Check the claimed size before allocating for it.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        result.error = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
        return result;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        result.error = "image too large";
        return result;
    }
    // Asking for 4 channels converts grey and RGB pictures too. channels still reports what the
    // file holds, so the size below uses 4.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        result.error = stbi_failure_reason() ? stbi_failure_reason() : "corrupt image";
        return result;
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    result.image.width = width;
    result.image.height = height;
    // Copies at most 4096 * 4096 * 4 = 67108864 bytes; stb_image's own buffer is freed right
    // after.
    result.image.rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    result.ok = true;
    return result;
}

} // namespace web
