#pragma once

namespace ui {

// The size of the screen the UI is drawn on, in pixels. Headless it is a phone's landscape screen
// unless the front end (or a test) says otherwise.
class Screen {
public:
    Screen() = delete;

    static constexpr float kDefaultWidth = 1920.0f;
    static constexpr float kDefaultHeight = 1080.0f;

    static float width() { return _width; }
    static float height() { return _height; }
    // Sizes that are not positive numbers are ignored.
    static void SetSize(float widthPixels, float heightPixels) {
        if (widthPixels > 0.0f && heightPixels > 0.0f) {
            _width = widthPixels;
            _height = heightPixels;
        }
    }

private:
    static inline float _width = kDefaultWidth;
    static inline float _height = kDefaultHeight;
};

} // namespace ui
