#pragma once
// A picture in memory, as the screen hands it to the clipboard, the printer and files: opaque
// 0xAARRGGBB pixels row by row in device pixels, with the pixel ratio of the display it was drawn
// for (its size in logical pixels is width / pixelRatio by height / pixelRatio).

#include <cstdint>
#include <vector>

#include "core/Colors.h"

struct Image {
    int width = 0;
    int height = 0;
    double pixelRatio = 1.0;
    std::vector<uint32_t> pixels;  // width * height values

    Image() = default;
    Image(int w, int h, double ratio = 1.0, uint32_t fill = 0xFF000000u)
        : width(w > 0 ? w : 0),
          height(h > 0 ? h : 0),
          pixelRatio(ratio),
          pixels(static_cast<std::size_t>(width) * height, fill) {}

    bool empty() const { return width == 0 || height == 0; }
    uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixel as the instrument writes colours (&H00BBGGRR).
    Color colorAt(int x, int y) const {
        const uint32_t p = at(x, y);
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
};

// &H00BBGGRR to an opaque 0xAARRGGBB pixel.
inline constexpr uint32_t ArgbOf(Color c) {
    return 0xFF000000u | (static_cast<uint32_t>(RedOf(c)) << 16) |
           (static_cast<uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}
